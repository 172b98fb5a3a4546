// Character classes, scripts and case mappings. General categories and case
// mappings come from utf8proc; the four East Asian scripts are range tables
// of the Unicode 15 script data, which utf8proc does not carry.
#include <utf8proc.h>

#include <algorithm>
#include <iterator>

#include "platform/unicode/unicode.h"

namespace vorn::unicode {

namespace {

// Values above kMaxRune become the unassigned category before the cast to a signed type. The
// decoder's end marker, 0xFFFFFFFF once cast, therefore falls outside the class ranges tested
// below and gets false from them.
utf8proc_category_t Category(char32_t r) {
  if (r > kMaxRune) return UTF8PROC_CATEGORY_CN;
  return utf8proc_category(static_cast<utf8proc_int32_t>(r));
}

// Relies on utf8proc numbering its categories so that related ones are adjacent; both ends are
// inclusive. LU to LO, for instance, takes in Lu, Ll, Lt, Lm and Lo.
bool InCategories(char32_t r, utf8proc_category_t first, utf8proc_category_t last) {
  utf8proc_category_t c = Category(r);
  return c >= first && c <= last;
}

// utf8proc maps U+00DF (sharp s) to U+1E9E in upper and title case, which
// is not a simple mapping of the character data: the sharp s has none.
constexpr char32_t kSharpS = 0xDF;

// Both ends are inclusive, so a single code point has lo equal to hi.
struct Range {
  char32_t lo, hi;
};

// Han, Hiragana, Katakana and Hangul, merged and sorted.
constexpr Range kCJK[] = {
    {0x1100, 0x11FF},   {0x2E80, 0x2E99},   {0x2E9B, 0x2EF3},   {0x2F00, 0x2FD5},
    {0x3005, 0x3005},   {0x3007, 0x3007},   {0x3021, 0x3029},   {0x302E, 0x302F},
    {0x3038, 0x303B},   {0x3041, 0x3096},   {0x309D, 0x309F},   {0x30A1, 0x30FA},
    {0x30FD, 0x30FF},   {0x3131, 0x318E},   {0x31F0, 0x31FF},   {0x3200, 0x321E},
    {0x3260, 0x327E},   {0x32D0, 0x32FE},   {0x3300, 0x3357},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA960, 0xA97C},   {0xAC00, 0xD7A3},   {0xD7B0, 0xD7C6},
    {0xD7CB, 0xD7FB},   {0xF900, 0xFA6D},   {0xFA70, 0xFAD9},   {0xFF66, 0xFF6F},
    {0xFF71, 0xFF9D},   {0xFFA0, 0xFFBE},   {0xFFC2, 0xFFC7},   {0xFFCA, 0xFFCF},
    {0xFFD2, 0xFFD7},   {0xFFDA, 0xFFDC},   {0x16FE2, 0x16FE3}, {0x16FF0, 0x16FF1},
    {0x1AFF0, 0x1AFF3}, {0x1AFF5, 0x1AFFB}, {0x1AFFD, 0x1AFFE}, {0x1B000, 0x1B122},
    {0x1B132, 0x1B132}, {0x1B150, 0x1B152}, {0x1B155, 0x1B155}, {0x1B164, 0x1B167},
    {0x1F200, 0x1F200}, {0x20000, 0x2A6DF}, {0x2A700, 0x2B739}, {0x2B740, 0x2B81D},
    {0x2B820, 0x2CEA1}, {0x2CEB0, 0x2EBE0}, {0x2F800, 0x2FA1D}, {0x30000, 0x3134A},
    {0x31350, 0x323AF},
};

}  // namespace

bool IsLetter(char32_t r) {
  // Setting bit 0x20 folds upper case onto lower, so one range test serves both: 'A' (0x41)
  // becomes 0x61, while '[' (0x5B) becomes 0x7B, just past 'z'.
  if (r < 0x80) return (r | 0x20) >= 'a' && (r | 0x20) <= 'z';
  return InCategories(r, UTF8PROC_CATEGORY_LU, UTF8PROC_CATEGORY_LO);
}

bool IsDigit(char32_t r) {
  if (r < 0x80) return r >= '0' && r <= '9';
  return Category(r) == UTF8PROC_CATEGORY_ND;
}

bool IsNumber(char32_t r) { return InCategories(r, UTF8PROC_CATEGORY_ND, UTF8PROC_CATEGORY_NO); }

bool IsMark(char32_t r) {
  // No combining mark lies below U+0300, so the bound only spares the table lookup.
  return r >= 0x300 && InCategories(r, UTF8PROC_CATEGORY_MN, UTF8PROC_CATEGORY_ME);
}

bool IsNonspacingMark(char32_t r) { return r >= 0x300 && Category(r) == UTF8PROC_CATEGORY_MN; }

bool IsPunct(char32_t r) { return InCategories(r, UTF8PROC_CATEGORY_PC, UTF8PROC_CATEGORY_PO); }

bool IsSymbol(char32_t r) { return InCategories(r, UTF8PROC_CATEGORY_SM, UTF8PROC_CATEGORY_SO); }

bool IsUpper(char32_t r) {
  if (r < 0x80) return r >= 'A' && r <= 'Z';
  return Category(r) == UTF8PROC_CATEGORY_LU;
}

bool IsLower(char32_t r) {
  if (r < 0x80) return r >= 'a' && r <= 'z';
  return Category(r) == UTF8PROC_CATEGORY_LL;
}

bool IsTitle(char32_t r) { return Category(r) == UTF8PROC_CATEGORY_LT; }

bool IsSpace(char32_t r) {
  // Latin-1 is listed by hand because TAB to CR and U+0085 are control characters by category,
  // which the separator test below would miss.
  if (r <= 0xFF) {
    switch (r) {
      case '\t':
      case '\n':
      case '\v':
      case '\f':
      case '\r':
      case ' ':
      case 0x85:
      case 0xA0:
        return true;
      default:
        return false;
    }
  }
  return InCategories(r, UTF8PROC_CATEGORY_ZS, UTF8PROC_CATEGORY_ZP);
}

bool IsPrint(char32_t r) {
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  // LU to SO spans letters, marks, numbers, punctuation and symbols in one stretch. The separators
  // are numbered right after SO, so U+00A0 is excluded.
  return InCategories(r, UTF8PROC_CATEGORY_LU, UTF8PROC_CATEGORY_SO);
}

bool IsCJK(char32_t r) {
  if (r < kCJK[0].lo) return false;
  // Finds the first range starting after r; only the one before it can hold r. For U+3006 the
  // search stops at 0x3007, and the previous range ends at 0x3005, so the answer is false. This
  // needs the table sorted and free of overlaps.
  auto it = std::upper_bound(std::begin(kCJK), std::end(kCJK), r,
                             [](char32_t v, const Range& range) { return v < range.lo; });
  return it != std::begin(kCJK) && r <= std::prev(it)->hi;
}

bool ContainsCJK(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    // An invalid byte decodes as U+FFFD, which is in no table range, and its width of 1 keeps the
    // loop moving.
    Decoded d = DecodeRune(s.substr(i));
    if (IsCJK(d.rune)) return true;
    i += static_cast<size_t>(d.width);
  }
  return false;
}

char32_t ToUpper(char32_t r) {
  if (r < 0x80) return (r >= 'a' && r <= 'z') ? r - 0x20 : r;
  if (r > kMaxRune || r == kSharpS) return r;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(r)));
}

// Needs no sharp s exception, as U+00DF is already lower case.
char32_t ToLower(char32_t r) {
  if (r < 0x80) return (r >= 'A' && r <= 'Z') ? r + 0x20 : r;
  if (r > kMaxRune) return r;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(r)));
}

// Differs from ToUpper for digraph letters: U+01C6 gives U+01C5 here but U+01C4 there.
char32_t ToTitle(char32_t r) {
  if (r < 0x80) return (r >= 'a' && r <= 'z') ? r - 0x20 : r;
  if (r > kMaxRune || r == kSharpS) return r;
  return static_cast<char32_t>(utf8proc_totitle(static_cast<utf8proc_int32_t>(r)));
}

}  // namespace vorn::unicode
