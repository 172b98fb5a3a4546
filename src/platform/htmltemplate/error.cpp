/*
 * Builds the escaper's error records and turns them into general Error values. Text opens with the
 * most exact place known, and ToError wraps that text around the shared sentinel of the code, so
 * callers can test the kind without reading the text.
 */
#include "platform/htmltemplate/error.h"

namespace vorn::htmltmpl {

std::string EscapeError::Text() const {
  std::string out(kErrorPrefix);
  if (!location.empty()) {
    out += ":" + location + ": ";
  } else if (line != 0) {
    out += ":" + name + ":" + std::to_string(line) + ": ";
  } else if (!name.empty()) {
    out += ":" + name + ": ";
  } else {
    out += ": ";
  }
  return out + description;
}

std::shared_ptr<EscapeError> MakeEscapeError(EscapeErrorCode code, const tmpl::Node* node, int line,
                                             std::string description) {
  auto e = std::make_shared<EscapeError>();
  e->code = code;
  if (node != nullptr) e->location = tmpl::ErrorContext(*node).first;
  // name stays empty here; a caller that wants the template's name in the text must set it on the
  // returned record.
  e->line = line;
  e->description = std::move(description);
  return e;
}

const Error& EscapeErrorSentinel(EscapeErrorCode code) {
  // Built once, on the first call. The code is the index, so the order must match EscapeErrorCode.
  static const Error* sentinels = [] {
    static Error s[] = {
        Error::Sentinel("ErrAmbigContext"),     Error::Sentinel("ErrBadHTML"),
        Error::Sentinel("ErrBranchEnd"),        Error::Sentinel("ErrEndContext"),
        Error::Sentinel("ErrNoSuchTemplate"),   Error::Sentinel("ErrOutputContext"),
        Error::Sentinel("ErrPartialCharset"),   Error::Sentinel("ErrPartialEscape"),
        Error::Sentinel("ErrRangeLoopReentry"), Error::Sentinel("ErrSlashAmbig"),
    };
    return s;
  }();
  return sentinels[static_cast<int>(code)];
}

Error ToError(const EscapeError& e) { return Error::Wrap(e.Text(), EscapeErrorSentinel(e.code)); }

Error NameSpaceError(std::string_view text) {
  return Error(std::string(kErrorPrefix) + ": " + std::string(text));
}

}  // namespace vorn::htmltmpl
