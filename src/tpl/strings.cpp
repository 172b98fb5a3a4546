// Text functions: split, chomp, replace, trim, dateFormat, Base64, title,
// and the character slicing of slicestr and substr.
#include "helpers/digest.h"
#include "platform/time/time.h"
#include "platform/unicode/unicode.h"
#include "tolv/tolv.h"
#include "tpl/funcs.h"

namespace vorn::tpl {

namespace {

// Converts dynamic values to text, then splits, trims, replaces, slices, recases or encodes it. A
// failed conversion of the main value goes back to the caller as an error. Split, Replace and Trim
// find byte positions and copy the original bytes between them, while Slicestr and Substr decode
// the whole text into runes first, so their positions count characters and not bytes. The
// functions share no state and can be called in any order.
bool HasRune(const std::u32string& set, char32_t r) { return set.find(r) != std::u32string::npos; }

}  // namespace

Result<Value> Split(const Value& a, std::string_view delimiter) {
  auto [s, err] = tolv::ToStringE(a);
  if (err) return {Value(List(types::ListOfString())), err};
  List out(types::ListOfString());
  // An empty delimiter splits between characters. It needs its own branch because find would match
  // it at start each time and the loop below would never advance. An empty text gives one empty
  // element in either branch.
  if (delimiter.empty()) {
    if (s.empty()) out.push_back(Value::String(""));
    unicode::ForEachRune(s, [&](char32_t, size_t at, int width) {
      out.push_back(Value::String(s.substr(at, static_cast<size_t>(width))));
    });
    return {Value(out), Error()};
  }
  size_t start = 0;
  while (true) {
    size_t at = s.find(delimiter, start);
    if (at == std::string::npos) break;
    out.push_back(Value::String(s.substr(start, at - start)));
    start = at + delimiter.size();
  }
  // The rest after the last match is added even when empty, so "a,b," split at "," gives "a", "b"
  // and "".
  out.push_back(Value::String(s.substr(start)));
  return {Value(out), Error()};
}

// Removes the whole run of line ends, in any mix: "a\r\n\n" becomes "a".
Result<std::string> Chomp(const Value& text) {
  auto [s, err] = tolv::ToStringE(text);
  if (err) return {"", err};
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return {std::move(s), Error()};
}

Result<std::string> Replace(const Value& a, const Value& b, const Value& c) {
  auto [as, aerr] = tolv::ToStringE(a);
  if (aerr) return {"", aerr};
  auto [bs, berr] = tolv::ToStringE(b);
  if (berr) return {"", berr};
  auto [cs, cerr] = tolv::ToStringE(c);
  if (cerr) return {"", cerr};
  std::string out;
  if (bs.empty()) {
    // The replacement goes before every character and at the end.
    unicode::ForEachRune(as, [&](char32_t, size_t at, int width) {
      out += cs;
      out.append(as, at, static_cast<size_t>(width));
    });
    out += cs;
    return {std::move(out), Error()};
  }
  size_t start = 0;
  while (true) {
    size_t at = as.find(bs, start);
    if (at == std::string::npos) break;
    out.append(as, start, at - start);
    out += cs;
    // The search resumes after the match in the source and never looks at inserted text, so a
    // replacement that contains the searched text can't loop. Matches don't overlap: "aaa" with
    // "aa" replaced by "b" gives "ba".
    start = at + bs.size();
  }
  out.append(as, start, std::string::npos);
  return {std::move(out), Error()};
}

// cutset is a set of characters, not a prefix or suffix: trimming "xxabyx" with "xy" gives "ab".
Result<std::string> Trim(const Value& a, std::string_view cutset) {
  auto [s, err] = tolv::ToStringE(a);
  if (err) return {"", err};
  std::u32string set = unicode::ToRunes(cutset);
  size_t b = 0;
  while (b < s.size()) {
    unicode::Decoded d = unicode::DecodeRune(std::string_view(s).substr(b));
    if (!HasRune(set, d.rune)) break;
    b += static_cast<size_t>(d.width);
  }
  size_t e = s.size();
  // The back is searched only down to b, so a text made up wholly of cutset characters ends with e
  // == b and gives "".
  while (e > b) {
    unicode::Decoded d = unicode::DecodeLastRune(std::string_view(s).substr(b, e - b));
    if (!HasRune(set, d.rune)) break;
    e -= static_cast<size_t>(d.width);
  }
  return {s.substr(b, e - b), Error()};
}

Result<std::string> DateFormat(std::string_view layout, const Value& v) {
  auto [t, err] = tolv::ToTimeE(v);
  if (err) return {"", err};
  return {t.Format(layout), Error()};
}

Result<std::string> Base64Decode(const Value& content) {
  auto [s, err] = tolv::ToStringE(content);
  if (err) return {"", err};
  return helpers::Base64Decode(s);
}

Result<std::string> Base64Encode(const Value& content) {
  auto [s, err] = tolv::ToStringE(content);
  if (err) return {"", err};
  return {helpers::Base64Encode(s), Error()};
}

// Puts the first character of each word in title case and leaves the others as they are; nothing
// is lowered.
std::string Title(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool at_word_start = true;
  unicode::ForEachRune(s, [&](char32_t r, size_t at, int width) {
    // An undecodable byte arrives as kRuneError with width 1 and is copied as it stands;
    // converting it would write a replacement character instead.
    if (at_word_start && !(r == unicode::kRuneError && width == 1)) {
      unicode::AppendRune(out, unicode::ToTitle(r));
    } else {
      out.append(s.substr(at, static_cast<size_t>(width)));
    }
    // In ASCII, whatever is no letter, digit or underscore ends a word, so "it's" becomes "It'S".
    // Beyond ASCII only a space does, so a letter after a long dash keeps its case.
    if (r < 0x80) {
      bool word =
          (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || (r >= '0' && r <= '9') || r == '_';
      at_word_start = !word;
    } else {
      at_word_start = unicode::IsSpace(r);
    }
  });
  return out;
}

// Takes a start and an exclusive end, both optional: "hello" with 1 and 3 gives "el". Out-of-range
// bounds are errors and are not clamped, unlike in Substr.
Result<std::string> Slicestr(const Value& a, std::span<const Value> start_end) {
  auto [s, err] = tolv::ToStringE(a);
  if (err) return {"", err};
  int64_t start = 0, end = 0;
  if (!start_end.empty()) {
    auto [v, serr] = tolv::ToIntE(start_end[0]);
    if (serr) return {"", Error("start argument must be integer")};
    start = v;
  }
  if (start_end.size() > 1) {
    auto [v, eerr] = tolv::ToIntE(start_end[1]);
    if (eerr) return {"", Error("end argument must be integer")};
    end = v;
  }
  if (start_end.size() > 2) return {"", Error("too many arguments")};
  std::u32string runes = unicode::ToRunes(s);
  int64_t n = static_cast<int64_t>(runes.size());
  if (start_end.empty()) return {unicode::FromRunes(runes), Error()};
  // start must name an existing character, so an empty text fails even with start 0. With the
  // check of end below, this keeps the casts to size_t free of negative numbers.
  if (start < 0 || start >= n) return {"", Error("slice bounds out of range")};
  if (start_end.size() == 1) end = n;
  if (end < 0 || end > n || end < start) return {"", Error("slice bounds out of range")};
  return {unicode::FromRunes(std::u32string_view(runes).substr(static_cast<size_t>(start),
                                                               static_cast<size_t>(end - start))),
          Error()};
}

// Takes a start and an optional length, either of which may be negative. The four sign cases below
// turn them into a half-open range from b to e; the examples there use "abcdef", where n is 6.
Result<std::string> Substr(const Value& a, std::span<const Value> nums) {
  auto [s, err] = tolv::ToStringE(a);
  if (err) return {"", err};
  std::u32string runes = unicode::ToRunes(s);
  int64_t n = static_cast<int64_t>(runes.size());
  int64_t start = 0, length = 0;
  switch (nums.size()) {
    case 0:
      return {"", Error("too less arguments")};
    case 1: {
      auto [v, serr] = tolv::ToIntE(nums[0]);
      if (serr) return {"", Error("start argument must be integer")};
      start = v;
      length = n;
      break;
    }
    case 2: {
      auto [v, serr] = tolv::ToIntE(nums[0]);
      if (serr) return {"", Error("start argument must be integer")};
      start = v;
      auto [l, lerr] = tolv::ToIntE(nums[1]);
      if (lerr) return {"", Error("length argument must be integer")};
      length = l;
      break;
    }
    default:
      return {"", Error("too many arguments")};
  }
  if (length > n) length = n;  // the same result, without overflow below
  // A start before the first character becomes 0 and then counts as non-negative: -9 with length 2
  // gives "ab".
  if (start < -n) start = 0;
  if (start > n) {
    return {"",
            Error("start position out of bounds for " + std::to_string(s.size()) + "-byte string")};
  }
  int64_t b, e;
  if (start >= 0 && length >= 0) {
    b = start;
    e = start + length;
  } else if (start < 0 && length >= 0) {
    // A negative start names the last character taken, and the length counts back from it: -2 with
    // length 3 gives b = 2, e = 5, "cde".
    b = n + start - length + 1;
    e = n + start + 1;
  } else if (start >= 0) {
    b = start;
    // A negative length leaves that many characters off the end: 1 with -2 gives b = 1, e = 4,
    // "bcd".
    e = n + length;
  } else {
    // With both negative, each counts from the end: -4 with -1 gives b = 2, e = 5, "cde".
    b = n + start;
    e = n + length;
  }
  // Reached when a negative length cuts off more than start leaves: 5 with -3 gives b = 5, e = 3.
  if (b > e) {
    return {"", Error("calculated start position greater than end position: " + std::to_string(b) +
                      " > " + std::to_string(e))};
  }
  if (e > n) e = n;
  // A negative start whose length reaches before the first character takes
  // the characters from the first on.
  if (b < 0) b = 0;
  if (b > e) return {"", Error()};
  return {unicode::FromRunes(std::u32string_view(runes).substr(static_cast<size_t>(b),
                                                               static_cast<size_t>(e - b))),
          Error()};
}

}  // namespace vorn::tpl
