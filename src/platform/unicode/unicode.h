// Unicode text handling over UTF-8: decoding and encoding code points,
// character classes, case mapping, splitting at white space, canonical
// normalisation (NFD, NFC) with removal of combining marks, and the test for
// Chinese, Japanese and Korean script characters.
//
// Texts are UTF-8 byte strings (std::string / std::string_view); code points
// are char32_t. A byte that does not begin a valid UTF-8 sequence decodes as
// U+FFFD with width 1, so a decoder never skips more than the bad byte and
// every byte is accounted for. Functions that map a whole text leave such
// bytes as they are: case mapping and normalisation change characters, never
// bytes that are not characters. Class tests on values that are not code
// points (above U+10FFFF, or the decoder's end marker -1 cast to char32_t)
// answer false. Character data comes from utf8proc (Unicode 15).
//
// Everything here is a pure function: safe from any thread. Nothing fails;
// there are no error returns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorn::unicode {

inline constexpr char32_t kRuneError = 0xFFFD;  // the replacement character
inline constexpr char32_t kMaxRune = 0x10FFFF;
inline constexpr int kUTFMax = 4;  // the longest encoding, in bytes

// ---- UTF-8 ----------------------------------------------------------------

struct Decoded {
  char32_t rune;
  int width;  // bytes consumed: 1..4; 0 only for an empty input
};

// The first code point of s. Empty: {kRuneError, 0}. An invalid, overlong,
// truncated or surrogate sequence: {kRuneError, 1}.
Decoded DecodeRune(std::string_view s);
// The last code point of s, by the same rules.
Decoded DecodeLastRune(std::string_view s);

// A code point that may be encoded: at most U+10FFFF and not a surrogate.
bool ValidRune(char32_t r);
// Bytes needed to encode r; -1 when r is not a valid code point.
int RuneLen(char32_t r);
// Appends the UTF-8 form of r; an invalid code point is written as U+FFFD.
void AppendRune(std::string& out, char32_t r);
std::string EncodeRune(char32_t r);

bool ValidUTF8(std::string_view s);
// The number of code points, each invalid byte counting as one.
size_t RuneCount(std::string_view s);

// Decoded code points (invalid bytes as U+FFFD) and back.
std::u32string ToRunes(std::string_view s);
std::string FromRunes(std::u32string_view runes);

// Calls f(rune, byte_offset, width) for each code point of s in order.
template <class F>
void ForEachRune(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    Decoded d = DecodeRune(s.substr(i));
    f(d.rune, i, d.width);
    i += static_cast<size_t>(d.width);
  }
}

// ---- Character classes ------------------------------------------------------

bool IsLetter(char32_t r);          // general category L
bool IsDigit(char32_t r);           // Nd, decimal digits
bool IsNumber(char32_t r);          // N: Nd, Nl, No
bool IsMark(char32_t r);            // M: Mn, Mc, Me
bool IsNonspacingMark(char32_t r);  // Mn (the marks that accents decompose to)
bool IsPunct(char32_t r);           // P
bool IsSymbol(char32_t r);          // S
bool IsUpper(char32_t r);           // Lu
bool IsLower(char32_t r);           // Ll
bool IsTitle(char32_t r);           // Lt
// The White_Space property: TAB, LF, VT, FF, CR, blank, U+0085, U+00A0 and
// the separators (Zs, Zl, Zp) above Latin-1.
bool IsSpace(char32_t r);
// Letters, marks, numbers, punctuation, symbols and the ASCII blank U+0020.
// Other blanks (U+00A0, U+3000, ...), separators, controls, format
// characters, unassigned and private-use code points are not printable.
bool IsPrint(char32_t r);

// Characters of the Han, Hiragana, Katakana or Hangul scripts.
bool IsCJK(char32_t r);
// Whether the text holds at least one such character.
bool ContainsCJK(std::string_view s);

// ---- Case -------------------------------------------------------------------

// Simple (one-to-one) case mappings; a character without one is returned
// unchanged, as is a value that is not a code point.
char32_t ToUpper(char32_t r);
char32_t ToLower(char32_t r);
char32_t ToTitle(char32_t r);

// Every character of the text mapped; invalid bytes are kept as they are.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
std::string ToTitle(std::string_view s);

// ---- Splitting --------------------------------------------------------------

// The pieces of s between runs of white space (IsSpace); leading and trailing
// space gives no empty piece, so an all-space text gives none. Invalid bytes
// are not space and stay inside their piece unchanged.
std::vector<std::string> Fields(std::string_view s);
// The same pieces as views into s.
std::vector<std::string_view> FieldViews(std::string_view s);
// Calls f with each of those pieces, in order, without keeping them; an f
// that returns bool stops the walk by returning false.
template <class F>
void ForEachField(std::string_view s, F&& f) {
  auto call = [&](std::string_view w) {
    if constexpr (std::is_same_v<decltype(f(w)), bool>) {
      return f(w);
    } else {
      f(w);
      return true;
    }
  };
  size_t start = 0;
  bool in_field = false;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    bool space;
    size_t width = 1;
    if (b < 0x80) {
      // ASCII white space as IsSpace has it: \t \n \v \f \r and the blank.
      space = b == ' ' || (b >= '\t' && b <= '\r');
    } else {
      Decoded d = DecodeRune(s.substr(i));
      space = IsSpace(d.rune);
      width = static_cast<size_t>(d.width);
    }
    if (space) {
      if (in_field && !call(s.substr(start, i - start))) return;
      in_field = false;
    } else if (!in_field) {
      start = i;
      in_field = true;
    }
    i += width;
  }
  if (in_field) call(s.substr(start));
}

// ---- Normalisation ----------------------------------------------------------

// Canonical decomposition (NFD) and canonical composition (NFC). Valid runs
// of the text are normalised; invalid bytes stay where they are, unchanged,
// and end the run before them.
std::string NFD(std::string_view s);
std::string NFC(std::string_view s);

// The text without the code points for which drop(r) holds; invalid bytes
// are kept.
template <class Pred>
std::string RemoveIf(std::string_view s, Pred&& drop) {
  std::string out;
  out.reserve(s.size());
  ForEachRune(s, [&](char32_t r, size_t at, int width) {
    if (r == kRuneError && width == 1) {
      out.append(s.substr(at, 1));  // an invalid byte, never a character to drop
    } else if (!drop(r)) {
      out.append(s.substr(at, static_cast<size_t>(width)));
    }
  });
  return out;
}

// NFD, removal of every nonspacing mark (Mn), then NFC: "Crème Brûlée" gives
// "Creme Brulee". Letters whose accent is not a separate mark under
// decomposition (such as "ø" or "ł") are kept.
std::string RemoveAccents(std::string_view s);

}  // namespace vorn::unicode
