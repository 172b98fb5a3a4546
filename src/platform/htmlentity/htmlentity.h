// HTML entity unescaping: "&lt;", "&eacute;", "&#233;", "&#xE9;" and the
// other character references of HTML5 become the characters they stand
// for, as in HTML text content. Named references use the full HTML5 table
// (longest match; the legacy names also without ";", so "&copy2" is "©2");
// numeric ones map 0x80-0x9F as windows-1252 does and give U+FFFD for 0,
// surrogates and values past U+10FFFF. Anything that is not a reference
// stays as written. A pure function, safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

std::string UnescapeHTML(std::string_view s);

}  // namespace vorn
