// Adding the escapers an action needs to its pipeline, merged with the
// escaping functions the template already calls there.
#pragma once

#include <vector>

#include "platform/htmltemplate/escapers.h"
#include "platform/template/node.h"

namespace vorn::htmltmpl {

// Makes the pipeline end in the escapers escs, in order. Escapers already
// present among its trailing commands (html counts for the HTML escapers,
// urlquery for the URL ones) are not added again; an escaper made
// redundant by the one before it is left out.
void EnsurePipelineContains(tmpl::PipeNode* pipe, const std::vector<Esc>& escs);

}  // namespace vorn::htmltmpl
