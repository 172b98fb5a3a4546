// Errors of the HTML escaper: a code, where the problem is (a node, or a
// template name and line) and a description. The texts read
//   escaper:PARSENAME:LINE:COL: DESCRIPTION   (a node is known)
//   escaper:NAME:LINE: DESCRIPTION            (a line is known)
//   escaper:NAME: DESCRIPTION                 (only the template)
//   escaper: DESCRIPTION
// As vorn::Error values they wrap the sentinel of their code, so callers
// test the kind with err.Is(EscapeErrorSentinel(EscapeErrorCode::kBranchEnd)).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/template/node.h"

namespace vorn::htmltmpl {

// The fixed word that opens the texts of the HTML engine's own errors.
inline constexpr std::string_view kErrorPrefix = "escaper";

enum class EscapeErrorCode {
  kAmbigContext,      // an action in a URL whose part is not known
  kBadHTML,           // a bad attribute name, a bad character in an unquoted value
  kBranchEnd,         // branches end in different contexts
  kEndContext,        // the executed template ends outside text
  kNoSuchTemplate,    // a called template is missing or has no tree
  kOutputContext,     // a recursive template's output context cannot be found
  kPartialCharset,    // an action or text end inside a regexp character class
  kPartialEscape,     // a script or CSS string ends with a lone backslash
  kRangeLoopReentry,  // reserved
  kSlashAmbig,        // a '/' that could start a division or a regexp
};

struct EscapeError {
  EscapeErrorCode code;
  std::string location;  // "PARSENAME:LINE:COL" of the node, when known
  std::string name;      // the template being escaped
  int line = 0;
  std::string description;

  std::string Text() const;
};

// node may be null; its location is taken at once (copies of trees the
// escaper makes may be gone when the error is printed).
std::shared_ptr<EscapeError> MakeEscapeError(EscapeErrorCode code, const tmpl::Node* node, int line,
                                             std::string description);

const Error& EscapeErrorSentinel(EscapeErrorCode code);

// The error as a vorn::Error (wrapping its code's sentinel).
Error ToError(const EscapeError& e);

// An error of the HTML engine's name space: "escaper: TEXT".
Error NameSpaceError(std::string_view text);

}  // namespace vorn::htmltmpl
