// A CSV reader for the getCSV template function. A pure function, safe from
// any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"

namespace vorn::tpl {

// All records of data, each the list of its fields, with sep as the field
// separator. Errors name the line (and column) where reading failed:
// "parse error on line 2, column 4: bare \" in non-quoted field",
// "record on line 3: wrong number of fields".
Result<std::vector<std::vector<std::string>>> ReadCSV(std::string_view data, char sep);

}  // namespace vorn::tpl
