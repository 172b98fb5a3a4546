// The Jekyll importer's conversions, open to tests: post file names, front
// matter and bodies. Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "platform/error/error.h"
#include "platform/time/time.h"
#include "platform/value/value.h"

namespace vorn::commands {

// The date (midnight UTC) and the name of a post file such as
// 2015-03-07-hello.md; "filename not match" without a date prefix.
std::tuple<Time, std::string, Error> parseJekyllFilename(std::string_view filename);

// The new front matter of a post: url and date set, layout removed,
// category, permalink and the date's time of day taken over.
Result<Map> convertJekyllMetaData(const Value& m, std::string_view postName, const Time& postDate,
                                  bool draft);

// The body with plain line feeds, the excerpt separator and the summary
// divider as "<!--more-->", one-line raw blocks unwrapped and highlight
// tags as the highlight shortcode.
std::string convertJekyllContent(const Map& m, std::string_view content);

}  // namespace vorn::commands
