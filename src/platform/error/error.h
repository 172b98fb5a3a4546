// The error value every package returns.
//
// An empty Error means success. A present one carries its message text and a
// code; callers that must tell errors apart test the code (not-exist, exists,
// ...) or compare with a sentinel made once by Error::Sentinel. Wrapping keeps
// the identity of the cause, so Is() sees through it.
//
// Operations that give a value and an error return both, as a pair:
//   auto [page, err] = NewPage(path);
//   if (err) return {nullptr, err};
// No exception crosses a package boundary.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vorn {

enum class ErrorCode {
  kNone = 0,
  kOther,
  kNotExist,    // ENOENT and friends
  kExist,       // EEXIST, ENOTEMPTY
  kPermission,  // EACCES, EPERM
  kIsDir,
  kNotDir,
  kInvalid,
  kClosed,
  kEof,
  kTimeout,
  kUnsupported,
};

class Error {
 public:
  Error() = default;
  explicit Error(std::string message, ErrorCode code = ErrorCode::kOther);

  // A distinct error whose identity callers test with Is(); make each one
  // once (a function-local static) and return copies of it.
  static Error Sentinel(std::string message, ErrorCode code = ErrorCode::kOther);

  // "op path: no such file or directory" from an errno value; the code follows
  // the errno (kNotExist for ENOENT, ...). An empty op or path is left out.
  static Error FromErrno(int errnum, std::string_view op = {}, std::string_view path = {});

  // The lower-case system text of an errno value ("no such file or directory").
  static std::string ErrnoText(int errnum);

  // A new error with its own message that keeps the code, the errno and the
  // sentinel identity of cause.
  static Error Wrap(std::string message, const Error& cause);

  explicit operator bool() const { return rep_ != nullptr; }
  bool ok() const { return rep_ == nullptr; }

  const std::string& message() const;
  ErrorCode code() const { return rep_ ? rep_->code : ErrorCode::kNone; }
  int sys_errno() const { return rep_ ? rep_->errnum : 0; }

  bool Is(ErrorCode code) const { return rep_ && rep_->code == code; }
  // True when this error is the sentinel, or wraps it.
  bool Is(const Error& sentinel) const;

  bool IsNotExist() const { return Is(ErrorCode::kNotExist); }
  bool IsExist() const { return Is(ErrorCode::kExist); }

 private:
  struct Rep {
    std::string message;
    ErrorCode code = ErrorCode::kOther;
    int errnum = 0;
    const void* identity = nullptr;  // the sentinel this error is or wraps
  };
  std::shared_ptr<const Rep> rep_;
};

// A value together with its error.
template <class T>
using Result = std::pair<T, Error>;

}  // namespace vorn
