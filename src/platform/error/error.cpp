/*
 * Builds and compares error values that share one immutable record through a counted pointer, so
 * copying an error copies no text and a null pointer stands for success. A sentinel differs from a
 * plain error by carrying the address of its own record as identity. Wrap hands that address on
 * and Is compares it, so neither text nor code decides a sentinel match.
 */
#include "platform/error/error.h"

#include <cerrno>
#include <cstring>

namespace vorn {

namespace {

ErrorCode CodeForErrno(int errnum) {
  switch (errnum) {
    case ENOENT:
      return ErrorCode::kNotExist;
    case EEXIST:
    case ENOTEMPTY:
      return ErrorCode::kExist;
    case EACCES:
    case EPERM:
      return ErrorCode::kPermission;
    case EISDIR:
      return ErrorCode::kIsDir;
    case ENOTDIR:
      return ErrorCode::kNotDir;
    case EINVAL:
      return ErrorCode::kInvalid;
    case EBADF:
      return ErrorCode::kClosed;
    case ETIMEDOUT:
      return ErrorCode::kTimeout;
    default:
      return ErrorCode::kOther;
  }
}

}  // namespace

Error::Error(std::string message, ErrorCode code)
    : rep_(std::make_shared<Rep>(Rep{std::move(message), code, 0, nullptr})) {}

Error Error::Sentinel(std::string message, ErrorCode code) {
  Error e(std::move(message), code);
  // rep_ points to a const record, so a mutable copy is made to take its own address. That address
  // is only compared, and it does not keep the record alive: a sentinel must outlive the errors
  // that wrap it.
  auto rep = std::make_shared<Rep>(*e.rep_);
  rep->identity = rep.get();
  e.rep_ = rep;
  return e;
}

std::string Error::ErrnoText(int errnum) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(errnum, buf, sizeof buf);
  std::string s = text ? text : "unknown error";
  // "No such file" becomes "no such file", but a text that begins with two capitals, such as an
  // acronym, stays as it is.
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z' && !(s.size() > 1 && s[1] >= 'A' && s[1] <= 'Z')) {
    s[0] = static_cast<char>(s[0] - 'A' + 'a');
  }
  return s;
}

Error Error::FromErrno(int errnum, std::string_view op, std::string_view path) {
  std::string msg;
  if (!op.empty()) {
    msg.append(op);
    msg.push_back(' ');
  }
  if (!path.empty()) {
    msg.append(path);
    msg.append(": ");
  } else if (!op.empty()) {
    // With an op and no path, the blank already written turns into the colon: "stat " becomes
    // "stat:", then "stat: ".
    msg.back() = ':';
    msg.push_back(' ');
  }
  msg += ErrnoText(errnum);
  Error e;
  e.rep_ = std::make_shared<Rep>(Rep{std::move(msg), CodeForErrno(errnum), errnum, nullptr});
  return e;
}

Error Error::Wrap(std::string message, const Error& cause) {
  Error e;
  Rep rep{std::move(message), ErrorCode::kOther, 0, nullptr};
  // Wrapping an empty error still gives a present one, with kOther, errno 0 and no identity.
  if (cause.rep_) {
    rep.code = cause.rep_->code;
    rep.errnum = cause.rep_->errnum;
    rep.identity = cause.rep_->identity;
  }
  e.rep_ = std::make_shared<Rep>(std::move(rep));
  return e;
}

const std::string& Error::message() const {
  static const std::string empty;
  return rep_ ? rep_->message : empty;
}

bool Error::Is(const Error& sentinel) const {
  // An empty error matches nothing, not even another empty one.
  if (!rep_ || !sentinel.rep_) return false;
  if (rep_ == sentinel.rep_) return true;
  // Without the null test any two plain errors would match, as both have a null identity.
  return sentinel.rep_->identity != nullptr && rep_->identity == sentinel.rep_->identity;
}

}  // namespace vorn
