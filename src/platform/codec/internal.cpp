/*
 * These stateless helpers give codecs a common form for error messages and for the text of scalar
 * values. A reader turns a byte offset into a line and column and hands them to SyntaxError, while
 * a writer strips references with Deref and reports failure through EncodeError. KeyText joins the
 * writer's side: it follows references first, then picks the text by kind and leaves floats to
 * FloatText.
 */
#include "platform/codec/internal.h"

#include <charconv>
#include <cmath>

#include "platform/codec/codec.h"
#include "platform/unicode/unicode.h"

namespace vorn::codec_internal {

Error SyntaxError(std::string_view format, int line, int column, std::string_view message) {
  std::string text(format);
  text += ": ";
  if (line > 0) {
    text += "line " + std::to_string(line);
    if (column > 0) text += ", column " + std::to_string(column);
    text += ": ";
  }
  text += message;
  return Error(std::move(text), ErrorCode::kInvalid);
}

Error EncodeError(std::string_view format, std::string_view message) {
  std::string text(format);
  text += ": ";
  text += message;
  return Error(std::move(text), ErrorCode::kInvalid);
}

void LineColumn(std::string_view data, size_t offset, int* line, int* column) {
  if (offset > data.size()) offset = data.size();
  int l = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < offset; ++i) {
    // A newline at the offset itself is not counted, since it belongs to the line it ends. Columns
    // count bytes, not characters.
    if (data[i] == '\n') {
      ++l;
      line_start = i + 1;
    }
  }
  *line = l;
  *column = static_cast<int>(offset - line_start) + 1;
}

Value Deref(const Value& v) {
  Value cur = v;
  // A reference chain cannot be cyclic through Elem (cells hold values, not
  // cells), but stay bounded anyway.
  for (int i = 0; i < kMaxNesting && cur.kind() == Kind::kPointer; ++i) {
    if (cur.IsNil()) return Value();
    cur = cur.Elem();
  }
  return cur;
}

Result<std::string> KeyText(const Value& key, std::string_view format) {
  Value k = Deref(key);
  Kind kind = k.kind();
  if (kind == Kind::kString) return {k.AsString(), Error()};
  if (kind == Kind::kBool) return {k.AsBool() ? "true" : "false", Error()};
  if (IsSignedKind(kind)) return {std::to_string(k.AsInt()), Error()};
  if (IsUnsignedKind(kind)) return {std::to_string(k.AsUint()), Error()};
  // NaN and infinities fall through to the error below; FloatText would turn an infinity into
  // "inf.0".
  if (IsFloatKind(kind) && std::isfinite(k.AsFloat())) return {FloatText(k.AsFloat()), Error()};
  std::string what = k.IsValid() ? k.type()->name() : std::string("nil");
  return {"", EncodeError(format, "cannot write a map key of type " + what)};
}

std::string FloatText(double f, int bit_size) {
  char buf[400];
  double a = std::fabs(f);
  auto fmt = (a == 0 || (a >= 1e-6 && a < 1e21)) ? std::chars_format::fixed
                                                 : std::chars_format::scientific;
  // The cast selects the float overload, whose shortest digits differ: 0.1f gives "0.1" as a float
  // but "0.10000000149011612" as a double.
  auto res = bit_size == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(f), fmt)
                            : std::to_chars(buf, buf + sizeof buf, f, fmt);
  std::string s(buf, res.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string TimeText(const Time& t) { return t.Format(layout::kRFC3339Nano); }

const Location* ZoneForOffset(int offset_seconds) {
  if (offset_seconds == 0) return Location::UTC();
  return Location::Fixed("", offset_seconds);
}

int DaysIn(int year, int month) {
  // The month must be 1 to 12, as it indexes this table directly. February is settled by the leap
  // rule: 1900 has 28 days, 2000 has 29.
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

std::string ValidUTF8(std::string_view s) {
  if (unicode::ValidUTF8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  unicode::ForEachRune(s, [&](char32_t r, size_t i, int width) {
    // Width 1 marks a byte that failed to decode. A U+FFFD already in the text is three bytes wide
    // and is copied as it stands.
    if (r == unicode::kRuneError && width == 1) {
      unicode::AppendRune(out, unicode::kRuneError);
    } else {
      out.append(s.substr(i, static_cast<size_t>(width)));
    }
  });
  return out;
}

}  // namespace vorn::codec_internal
