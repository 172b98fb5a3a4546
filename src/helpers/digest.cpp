/*
 * Turns bytes into hexadecimal digests and into Base64 and back, on top of libcrypto. Both digest
 * functions share one path that hashes the text in a single call and then spells out the bytes.
 * Decoding has two stages: a check of its own that can name the offending input byte, then the
 * library's block decoder on text already known to be valid. No state is kept between calls.
 */
#include "helpers/digest.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace vorn::helpers {

namespace {

std::string Hex(const unsigned char* bytes, unsigned int len) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // The high half of the byte goes first, so 0xe8 becomes "e8".
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xf]);
  }
  return out;
}

std::string DigestHex(const EVP_MD* md, std::string_view s) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // EVP_Digest only fails when the library cannot allocate; an empty text is
  // the honest answer then, and never a wrong digest.
  if (EVP_Digest(s.data(), s.size(), digest, &len, md, nullptr) != 1) return "";
  return Hex(digest, len);
}

// The padding sign also gives -1, so Base64Decode has to handle it before asking here.
int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

Error IllegalAt(size_t offset) {
  return Error("illegal base64 data at input byte " + std::to_string(offset));
}

}  // namespace

std::string Md5String(std::string_view s) { return DigestHex(EVP_md5(), s); }

std::string Sha1String(std::string_view s) { return DigestHex(EVP_sha1(), s); }

std::string Base64Encode(std::string_view s) {
  // Every started group of three bytes takes four characters: 4 bytes give 4 * (6 / 3) = 8.
  // EVP_EncodeBlock also writes a final NUL, which lands on the string's own terminator.
  std::string out(4 * ((s.size() + 2) / 3), '\0');
  int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

Result<std::string> Base64Decode(std::string_view s) {
  // Check the input first, so that a failure names the offending byte; then
  // let the library decode the cleaned, valid text.
  std::string clean;
  clean.reserve(s.size());
  std::vector<size_t> offsets;  // input offset of each kept byte
  offsets.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' || s[i] == '\r') continue;
    clean.push_back(s[i]);
    offsets.push_back(i);
  }
  if (clean.empty()) return {"", Error()};
  size_t pad = 0;
  for (size_t i = 0; i < clean.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(clean[i]);
    if (c == '=') {
      // Padding can stand only in the third or fourth place of a group, so "Z===" fails at byte 1.
      size_t quad_pos = i % 4;
      if (quad_pos < 2) return {"", IllegalAt(offsets[i])};
      ++pad;
      continue;
    }
    if (pad > 0 || Base64Value(c) < 0) return {"", IllegalAt(offsets[i])};
  }
  // An incomplete last group is reported at the end of the input: "Zg=" gives byte 3.
  if (clean.size() % 4 != 0) return {"", IllegalAt(s.size())};
  if (pad > 2 || (pad == 2 && clean[clean.size() - 2] != '=')) {
    return {"", IllegalAt(offsets[clean.size() - pad])};
  }
  std::string out(3 * (clean.size() / 4), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()),
                          static_cast<int>(clean.size()));
  if (n < 0) return {"", IllegalAt(0)};
  // The library counts padding as decoded zero bytes. "Zg==" yields 3, and taking off the 2 pads
  // leaves the single byte "f".
  out.resize(static_cast<size_t>(n) - pad);
  return {out, Error()};
}

}  // namespace vorn::helpers
