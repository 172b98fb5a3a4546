// How the escaper's context moves over template text: the transition of
// each state, the step that handles attribute values and the ends of
// special elements, the types of attributes by name, and the decoding of
// HTML character references and CSS escapes that the transitions need.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/htmltemplate/content.h"
#include "platform/htmltemplate/context.h"

namespace vorn::htmltmpl {

// The context after the bytes of s that one step consumes, and their
// number. Repeated over the rest, this walks a whole text.
std::pair<Context, size_t> ContextAfterText(const Context& c, std::string_view s);

// The transition of c.state alone, without the attribute-value and
// special-element handling of ContextAfterText.
std::pair<Context, size_t> Transition(const Context& c, std::string_view s);

// The type of an attribute by its name: kURL, kCSS, kJS, kHTML (srcdoc),
// kUnsafe or kPlain.
ContentType AttrType(std::string_view name);

// The text with its character references (&amp;, &#34;, &#x22;, &quot ...)
// replaced by the characters they stand for.
std::string UnescapeHTML(std::string_view s);

// CSS escapes decoded: \ and 1 to 6 hex digits (and one blank after them)
// give that character, \ and any other character that character.
std::string DecodeCSS(std::string_view s);

bool IsCSSSpace(char c);
// Characters of CSS names: ASCII letters, digits, '-', '_' and non-ASCII.
bool IsCSSNmchar(char32_t r);
bool IsHexDigit(char c);
// '$', '_', ASCII letters and digits.
bool IsJSIdentPart(char32_t r);

// The index of the end tag of the element ("</script" and a separator, any
// letter case) in s, or npos.
size_t IndexTagEnd(std::string_view s, Element e);

}  // namespace vorn::htmltmpl
