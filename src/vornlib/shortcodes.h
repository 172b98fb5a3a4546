// Shortcodes in page content: their extraction into numbered placeholders
// while a page converts, their rendering through the shortcode templates,
// and the substitution of the rendered output after the page's markup has
// been rendered.
//
// A page's converting task calls extractAndRenderShortcodes on the raw body
// (Page::ProcessShortcodes does), renders the body with its markup, and then
// puts the outputs back with replaceShortcodeTokens. Everything here runs on
// that one task; shortcode templates of different pages run at once, so the
// registry lookups, the process-wide cache of which templates use .Inner,
// and the page's scratchpad are safe for concurrent use.
//
// Errors: extraction errors are logged at ERROR by extractAndRenderShortcodes
// and returned as well; the page keeps all of its text (what could not be
// parsed follows the extracted part verbatim). A shortcode template that
// fails is logged, and its partial output is kept.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/error/error.h"
#include "platform/value/record.h"
#include "tpl/tpl.h"
#include "vornlib/page.h"
#include "vornlib/shortcode_lexer.h"

namespace vorn::vornlib {

// The prefix of every placeholder ("{@{@DEDUZEVOVUZOD-1@}@}").
inline constexpr std::string_view kShortcodePlaceholderPrefix = "DEDUZEVOVUZOD";

// ---- extraction ----------------------------------------------------------------

struct shortcode;
// An element of a shortcode's inner content: a text or a nested shortcode.
using shortcodeElement = std::variant<std::string, std::shared_ptr<shortcode>>;

struct shortcode {
  std::string name;
  std::vector<shortcodeElement> inner;
  Value params;  // absent, []string (positional) or map[string]string (named)
  Error err;
  bool doMarkup = false;  // opened with "{{%"

  // name(["p1" "p2"], doMarkup){[inner elements]}; named parameters as
  // "key:value", sorted by key.
  std::string String() const;
};

// The content with each top-level shortcode replaced by its placeholder,
// the shortcodes under their placeholders in the order of the content, and
// the extraction error.
struct extractedShortcodes {
  std::string content;
  std::vector<std::pair<std::string, shortcode>> shortcodes;
  Error err;
};
extractedShortcodes extractShortcodes(std::string_view stringToParse, const Page& p,
                                      tpl::Template* t);
// One shortcode (with its nested ones) from the reader, which stands behind
// it afterwards. depth counts the enclosing shortcodes.
Result<shortcode> extractShortcode(pageTokens& pt, const Page& p, tpl::Template* t,
                                   int depth = 0);

// "{@{@DEDUZEVOVUZOD-n@}@}".
std::string createShortcodePlaceholder(int n);
// shortcodes/NAME.html, theme/shortcodes/NAME.html, then
// _internal/shortcodes/NAME.html; none when the registry has none of them.
tpl::EngineTemplate getShortcodeTemplate(std::string_view name, tpl::Template* t);
// Whether the template uses .Inner, from its printed parse tree; the answer
// is kept for the template's name for the life of the process.
Result<bool> isInnerShortcode(const tpl::EngineTemplate& t);

// "Illegal shortcode state"
extern const Error shortCodeIllegalState;

// ---- rendering -----------------------------------------------------------------

// What a shortcode template gets as its data.
class ShortcodeWithPage : public Object {
 public:
  Value Params;  // absent, []string or map[string]string
  Value Inner = Value::OfString(types::HTML(), "");
  vorn::Ref<vornlib::Page> Page;
  bool IsNamedParams = false;

  // "Get": a parameter by position (an integer) or by name (a text); the
  // misuses give an error text as the value.
  Value Get(const Value& key) const;
  // "Ref" / "RelRef": the page's reference resolution.
  Result<std::string> RefLink(std::string ref) const;
  Result<std::string> RelRefLink(std::string ref) const;
  // "Scratch": the page's scratchpad.
  Value ScratchPad() const;

  static const Type* RecordType();
};

// The content with placeholders, the rendered shortcodes by placeholder,
// and the extraction error (already written at ERROR).
struct ExtractedShortcodes {
  std::string content;
  std::map<std::string, std::string> rendered;
  Error err;
};
ExtractedShortcodes extractAndRenderShortcodes(std::string_view stringToParse, const Page& p,
                                               const std::shared_ptr<tpl::Template>& t);

// The output of one shortcode; empty when it has no template.
std::string renderShortcode(const shortcode& sc, const Page& p, tpl::Template* t);
// What the template wrote for data, also when it failed part way.
std::string renderShortcodeWithPage(const tpl::EngineTemplate& tmpl,
                                    const vorn::Ref<ShortcodeWithPage>& data);

// ---- substitution --------------------------------------------------------------

// source with every placeholder replaced by its rendered text (a
// placeholder standing alone between "<p>" and "</p>" replaces those tags
// too; one missing from the map by nothing); "illegal state in content;
// shortcode token missing end delim" for a placeholder that is not closed.
// With an empty map, source unchanged.
Result<std::string> replaceShortcodeTokens(std::string_view source, std::string_view prefix,
                                           const std::map<std::string, std::string>& replacements);

}  // namespace vorn::vornlib
