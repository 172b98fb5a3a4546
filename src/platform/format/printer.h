// Internal to the format layer: the state of one formatting call. A Printer
// appends to the caller's string; it lives on the stack for one Sprintf,
// Sprint or Sprintln call and is not shared between threads.
//
// The work is split in two levels:
//   printer_basic.cpp  one scalar under the current flags (integers, floats,
//                      texts, bytes, characters) with width and padding;
//   printer_value.cpp  a Value by kind: text forms, records, lists, maps,
//                      references, the wrong-verb forms and %T.
// sprintf.cpp reads the directives and drives both.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace vorn::format_detail {

struct Flags {
  bool plus = false;
  bool minus = false;
  bool sharp = false;
  bool space = false;
  bool zero = false;
  bool plus_v = false;   // %+v: field names
  bool sharp_v = false;  // %#v: source-literal form
  bool wid_present = false;
  bool prec_present = false;
  int wid = 0;
  int prec = 0;
};

class Printer {
 public:
  explicit Printer(std::string& out) : out_(out) {}

  void DoPrintf(std::string_view format, std::span<const Value> args);
  void DoPrint(std::span<const Value> args);
  void DoPrintln(std::span<const Value> args);

  // One top-level operand under the current flags.
  void PrintArg(const Value& v, char32_t verb);

 private:
  // ---- printer_basic.cpp ----
  // Pads what was appended since start to the width (blanks, or zeros with
  // the 0 flag, on the left; blanks on the right with the - flag).
  void PadFrom(size_t start);
  void PadFromNoZero(size_t start);
  void PadString(std::string_view s);
  void WritePadding(int n);
  void FmtBoolean(bool b);
  void FmtInteger(uint64_t u, int base, bool is_signed, bool upper);
  void Fmt0x64(uint64_t u, bool leading0x);
  void FmtUnicode(uint64_t u);
  void FmtC(uint64_t c);
  void FmtQc(uint64_t c);
  void FmtFloat(double v, int size, char verb, int prec);
  std::string_view Truncate(std::string_view s) const;
  void FmtS(std::string_view s);
  void FmtQ(std::string_view s);
  void FmtSbx(std::string_view s, bool upper);
  void WriteVerb(char32_t verb);

  // ---- printer_value.cpp ----
  void PrintValue(const Value& v, char32_t verb, int depth, const Type* declared);
  bool HandleMethods(const Value& v, char32_t verb);
  void FmtString(std::string_view s, char32_t verb);
  void FmtIntegerVerb(const Value& v, uint64_t u, bool is_signed, char32_t verb);
  void FmtFloatVerb(const Value& v, int size, char32_t verb);
  void FmtBytes(const Value& v, char32_t verb);
  void FmtPointer(const Value& v, char32_t verb);
  void PrintList(const Value& v, char32_t verb, int depth);
  void PrintMap(const Value& v, char32_t verb, int depth);
  void PrintRecord(const Value& v, char32_t verb, int depth);
  void BadVerb(const Value& v, char32_t verb);
  void PrintComposite(const Value& v, char32_t verb, int depth);

 public:
  // Nesting deeper than this is cut off ("%!v(TOO DEEP)").
  static constexpr int kMaxDepth = 200;

 private:
  std::string& out_;
  Flags f_;
  bool erroring_ = false;  // writing a wrong-verb form: no text forms
  // The lists, maps and records being printed, outermost first: one met
  // again inside itself is a cycle and prints "%!v(CYCLE)".
  struct Open {
    const Type* type;
    const Object* object;
  };
  Open open_[kMaxDepth + 2];
  int open_len_ = 0;
};

}  // namespace vorn::format_detail
