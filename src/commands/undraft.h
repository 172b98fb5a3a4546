// The front-matter edit of the undraft command, apart from its file
// handling so that it can be tested on texts.
#pragma once

#include <string>
#include <string_view>

#include "parser/parser.h"
#include "platform/error/error.h"
#include "platform/time/time.h"

namespace vorn::commands {

// The file's new text, from its parsed form and its original bytes: the
// line of the top-level key draft (any letter
// case) holding false instead of true, the top-level lines whose key holds
// "date" with the old date text replaced by now in RFC 3339 form, every
// other byte as it was. Errors, and nothing changed: no front matter, a
// draft that is false or absent ("not a Draft: nothing was done"), a front
// matter on one line, or no draft line that could be edited.
Result<std::string> undraftContent(const parser::Page& p, std::string_view original,
                                   const Time& now);

}  // namespace vorn::commands
