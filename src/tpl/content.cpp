// markdownify and highlight: the content renderer and the code highlighter
// as template functions.
#include "helpers/content_renderer.h"
#include "helpers/html.h"
#include "helpers/pygments.h"
#include "tpl/funcs.h"

namespace vorn::tpl {

namespace {

constexpr std::string_view markdownTrimPrefix = "<p>";
constexpr std::string_view markdownTrimSuffix = "</p>\n";

}  // namespace

Value Markdownify(std::string_view text) {
  helpers::RenderingContext ctx;
  ctx.Content = std::string(text);
  ctx.PageFmt = "markdown";
  std::string html = helpers::RenderBytes(ctx);
  std::string_view h(html);
  // A lone paragraph around "Hi" is reduced to "Hi", so that it fits inside a line of a layout.
  // substr clamps its length, so short output needs no size test here.
  if (h.substr(0, markdownTrimPrefix.size()) == markdownTrimPrefix) {
    h.remove_prefix(markdownTrimPrefix.size());
  }
  // The size test must come first: on output shorter than the suffix the subtraction would wrap
  // around and substr would throw.
  if (h.size() >= markdownTrimSuffix.size() &&
      h.substr(h.size() - markdownTrimSuffix.size()) == markdownTrimSuffix) {
    h.remove_suffix(markdownTrimSuffix.size());
  }
  return Value::OfString(types::HTML(), std::string(h));
}

Value Highlight(const Value& in, std::string_view lang, std::string_view opts) {
  // Entities become characters again, so that the highlighter gets the code itself; a value of
  // another kind is no error.
  std::string code = in.kind() == Kind::kString ? helpers::HTMLUnescape(in.AsString()) : "";
  return Value::OfString(types::HTML(), helpers::Highlight(code, lang, opts));
}

}  // namespace vorn::tpl
