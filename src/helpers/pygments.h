// Syntax highlighting through the outside program pygmentize: code goes to
// its standard input with the language and an options string, the HTML it
// writes is marked with the language and kept in a cache file in CacheDir
// ("pygments-" and the SHA-1 of code, language and options), so a rebuild
// does not run the program again for the same input.
//
// The options string is the settings' defaults (PygmentsOptions,
// PygmentsStyle, PygmentsUseClasses, encoding utf8) with the caller's
// options over them, as sorted "name=value" pairs joined by ",", for example
// "encoding=utf8,noclasses=true,style=monokai".
//
// Highlight never fails: a missing program, bad options, an unreadable
// cache file or a failed run are logged (WARN for the missing program,
// ERROR for the others) and the code comes back as a plain code block with
// its text HTML-escaped, so a "<" in the code never becomes markup. A cache
// file is written under a temporary name and renamed into place, so a build
// running at the same time reads either the whole file or none. Safe from
// any number of threads; each call runs its own process.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::helpers {

// The option names pygmentize accepts from us.
const std::set<std::string, std::less<>>& pygmentsKeywords();

// The HTML for code in the language (empty: pygmentize guesses) with the
// caller's options text, e.g. "linenos=table,hl_lines=2 3".
std::string Highlight(std::string_view code, std::string_view lang, std::string_view opts_str);

// As Highlight, but nothing when highlighting did not succeed (the failure
// is logged the same way), so a caller can write the code its own way.
std::optional<std::string> HighlightOrNothing(std::string_view code, std::string_view lang,
                                              std::string_view opts_str);

// Whether pygmentize is on the search path.
bool HasPygments();

// The plain code block Highlight falls back to:
// <pre><code class="language-LANG">escaped code</code></pre>.
std::string PlainCodeBlock(std::string_view code, std::string_view lang);

// ---- options ----------------------------------------------------------------

using PygmentsOptions = std::map<std::string, std::string>;

// Adds the options of a text ("name=value,...") to opts; names are trimmed
// and lower-cased, values kept as written. Fails with
// "invalid Pygments option: NAME" for a piece without exactly one "=" or
// with a name that is not a keyword.
Error parseOptions(PygmentsOptions& opts, std::string_view in);
// The default options from the settings.
Result<PygmentsOptions> parseDefaultPygmentsOpts();
// The options string for a call: the defaults, the caller's text over them.
Result<std::string> parsePygmentsOpts(std::string_view in);
std::string createOptionsString(const PygmentsOptions& options);

}  // namespace vorn::helpers
