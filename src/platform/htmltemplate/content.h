// Content types: plain text and the six trusted kinds (trusted HTML, HTML
// attribute, CSS, script, script string, URL), and how the escapers turn
// their arguments into a text of one of those types.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace vorn::htmltmpl {

enum class ContentType { kPlain, kCSS, kHTML, kHTMLAttr, kJS, kJSStr, kURL, kUnsafe };

// The trusted kind of a text type (plain for every other type).
ContentType ContentTypeOf(const Type* t);

// The text of an escaper's arguments and its type: nothing at all gives the
// empty plain text; one text, plain or trusted, after looking through
// references, gives that text with its type; anything else is joined as
// print joins values (references looked through until a value with a text
// form) into plain text. The result views either an argument's text or buf.
std::string_view Stringify(std::span<const Value> args, std::string& buf, ContentType* type);

}  // namespace vorn::htmltmpl
