// markdownify and highlight: the content renderer and the code highlighter
// as template functions.
#include "helpers/html.h"
#include "tpl/funcs.h"

namespace vorn::tpl {

namespace {

constexpr std::string_view markdownTrimPrefix = "<p>";
constexpr std::string_view markdownTrimSuffix = "</p>\n";

}  // namespace

Value Markdownify(std::string_view text) {
  // PENDING: render through the content renderer once it lands.
  std::string html(text);
  std::string_view h(html);
  if (h.substr(0, markdownTrimPrefix.size()) == markdownTrimPrefix) {
    h.remove_prefix(markdownTrimPrefix.size());
  }
  if (h.size() >= markdownTrimSuffix.size() &&
      h.substr(h.size() - markdownTrimSuffix.size()) == markdownTrimSuffix) {
    h.remove_suffix(markdownTrimSuffix.size());
  }
  return Value::OfString(types::HTML(), std::string(h));
}

Value Highlight(const Value& in, std::string_view lang, std::string_view opts) {
  (void)lang;
  (void)opts;
  std::string code = in.kind() == Kind::kString ? helpers::HTMLUnescape(in.AsString()) : "";
  // PENDING: the outside highlighter once it lands.
  return Value::OfString(types::HTML(), code);
}

}  // namespace vorn::tpl
