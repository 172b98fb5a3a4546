// The escaping functions the escaper appends to printing actions, as
// filters of the template engine (they cannot be named in templates).
// Each appends the escaped text of its input to out; the input is a text
// with its content type (plain or one of the trusted kinds).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/htmltemplate/content.h"
#include "platform/template/node.h"
#include "platform/value/value.h"

namespace vorn::htmltmpl {

// The replacement for values that are not safe where they land.
inline constexpr std::string_view kFilterFailsafe = "ZgotmplZ";

enum class Esc {
  kAttr,         // quoted attribute value
  kComment,      // inside a comment: nothing
  kCSS,          // inside a CSS string
  kCSSValue,     // a CSS value (filter)
  kHTML,         // HTML text
  kHTMLName,     // an attribute name (filter)
  kJSRegexp,     // inside a script regexp literal
  kJSStr,        // inside a script string
  kJSVal,        // a script value (JSON)
  kNoSpace,      // unquoted attribute value
  kRCDATA,       // textarea and title content
  kURLEscape,    // URL query or fragment
  kURLFilter,    // the scheme check of a URL (filter)
  kURLNormalize  // the rest of a URL
};

// The filter that runs an escaper.
const tmpl::Filter* FilterFor(Esc e);
// The escaper a filter runs, when it is one of these.
bool EscOf(const tmpl::Filter* f, Esc* e);

// The escapers on texts.
void EscapeHTML(std::string_view s, ContentType t, std::string& out);
void EscapeRCDATA(std::string_view s, ContentType t, std::string& out);
void EscapeAttr(std::string_view s, ContentType t, std::string& out);
void EscapeNoSpace(std::string_view s, ContentType t, std::string& out);
void FilterHTMLName(std::string_view s, ContentType t, std::string& out);
void EscapeJSStr(std::string_view s, ContentType t, std::string& out);
void EscapeJSRegexp(std::string_view s, ContentType t, std::string& out);
void EscapeCSS(std::string_view s, ContentType t, std::string& out);
void FilterCSSValue(std::string_view s, ContentType t, std::string& out);
void FilterURL(std::string_view s, ContentType t, std::string& out);
void EscapeURL(std::string_view s, ContentType t, std::string& out);
void NormalizeURL(std::string_view s, ContentType t, std::string& out);

// The script value escaper works on values: JSON of one value, or of the
// print joining of several.
void EscapeJSValue(std::span<const Value> args, std::string& out);
void EscapeJSValueText(std::string_view s, std::string& out);

// Trusted HTML without its markup: only the text and RCDATA content.
std::string StripTags(std::string_view html);

// The JSON text of a value, or an error message.
bool AppendJSON(std::string& out, const Value& v, std::string* error);

}  // namespace vorn::htmltmpl
