// Digests and Base64 over OpenSSL's libcrypto: the MD5 text that names
// source files, the SHA-1 that names highlighter cache files, and the
// standard Base64 of the template functions. Pure functions, safe from any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::helpers {

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5String(std::string_view s);

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
std::string Sha1String(std::string_view s);

// Standard Base64 (RFC 4648 alphabet) with "=" padding.
std::string Base64Encode(std::string_view s);
// The decoded bytes; line feeds and carriage returns are skipped. Input that
// is not padded standard Base64 fails with "illegal base64 data at input
// byte N" (N the offset of the first bad byte).
Result<std::string> Base64Decode(std::string_view s);

}  // namespace vorn::helpers
