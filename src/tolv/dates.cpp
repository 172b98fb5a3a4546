// Reading dates in the layouts that config files and front matter use.
#include "tolv/tolv.h"

namespace vorn::tolv {

namespace {

// Tried in this order; the first that reads the whole text wins.
const std::vector<std::string_view>& DateLayouts() {
  static const std::vector<std::string_view>* layouts = new std::vector<std::string_view>{
      layout::kRFC3339,
      "2006-01-02T15:04:05",  // RFC 3339 without zone
      layout::kRFC1123Z,
      layout::kRFC1123,
      layout::kRFC822Z,
      layout::kRFC822,
      layout::kANSIC,
      layout::kUnixDate,
      layout::kUnixDateNumericZone,
      "2006-01-02 15:04:05Z07:00",
      "02 Jan 06 15:04 MST",  // the same as kRFC822; the list has it twice
      "2006-01-02",
      "02 Jan 2006",
      "2006-01-02 15:04:05 -07:00",
      "2006-01-02 15:04:05 -0700",
  };
  return *layouts;
}

}  // namespace

Result<Time> parseDateWith(std::string_view s, const std::vector<std::string_view>& layouts) {
  for (std::string_view layout : layouts) {
    auto [t, err] = Parse(layout, s);
    if (!err) return {t, Error()};
  }
  return {Time(), Error("Unable to parse date: " + std::string(s))};
}

Result<Time> StringToDate(std::string_view s) { return parseDateWith(s, DateLayouts()); }

}  // namespace vorn::tolv
