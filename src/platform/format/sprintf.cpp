// Reading a format left to right: flags, width, precision, argument
// indexes and the verb of each directive; the missing, extra and bad-index
// forms; print and println spacing; the public entry points.
#include "platform/format/format.h"
#include "platform/format/printer.h"
#include "platform/unicode/unicode.h"

namespace vorn {

namespace format_detail {

namespace {

// Drives a Printer over a format or a plain argument list. DoPrintf copies literal text, reads
// each directive into f_ from left to right, and hands the chosen operand to PrintArg; arg_num
// moves through the operands and can be set by an explicit index. Mistakes in the format become
// marks in the output and don't stop the caller. DoPrint and DoPrintln skip the format and differ
// only in their spacing. The public functions wrap a fresh Printer around the target string, so
// flags don't carry over from one call to the next.
constexpr int kTooLarge = 1000000;

struct Num {
  int value = 0;
  bool present = false;
  size_t next = 0;
};

// Decimal digits of format[start, end). A number above a million is not
// accepted: next is then end, which leaves the directive without a verb.
Num ParseNum(std::string_view format, size_t start, size_t end) {
  Num n;
  n.next = start;
  // An empty range also sets next to end, with present false, so callers see no number.
  if (start >= end) {
    n.next = end;
    return n;
  }
  while (n.next < end && format[n.next] >= '0' && format[n.next] <= '9') {
    n.value = n.value * 10 + (format[n.next] - '0');
    n.present = true;
    ++n.next;
    // Testing after every digit keeps value from overflowing: it is at most 1000000 before the
    // multiplication, so it can't pass 10000009.
    if (n.value > kTooLarge) return Num{0, false, end};
  }
  return n;
}

// The outcome of looking for an index: arg is the operand to use, next the place to go on reading.
// found tells that a number was read in brackets, good that nothing was wrong with it, so an index
// out of range has found true and good false.
struct Index {
  size_t arg = 0;
  size_t next = 0;
  bool found = false;
  bool good = true;
};

// An argument index "[n]" at format[i], if there is one.
Index ArgNumber(size_t arg_num, std::string_view format, size_t i, size_t num_args,
                bool* reordered) {
  Index r{arg_num, i, false, true};
  if (i >= format.size() || format[i] != '[') return r;
  *reordered = true;
  std::string_view rest = format.substr(i);
  // If no closing bracket is found, only the '[' is skipped and the reading goes on right after
  // it.
  size_t width = 1;
  bool ok = false;
  int index = 0;
  if (rest.size() >= 3) {
    for (size_t j = 1; j < rest.size(); ++j) {
      if (rest[j] != ']') continue;
      Num n = ParseNum(rest, 1, j);
      width = j + 1;
      if (n.present && n.next == j) {
        ok = true;
        // Indexes in a format count from 1, operands from 0. "[0]" therefore gives -1 and is
        // refused below.
        index = n.value - 1;
      }
      break;
    }
  }
  r.next = i + width;
  // With two operands, "[2]" selects operand 1, while "[3]" is refused and leaves arg where it
  // was.
  if (ok && index >= 0 && static_cast<size_t>(index) < num_args) {
    r.arg = static_cast<size_t>(index);
    r.found = true;
    return r;
  }
  r.good = false;
  r.found = ok;
  return r;
}

// A * width or precision: the operand must be an int of at most a million.
bool IntFromArg(std::span<const Value> args, size_t* arg_num, int* out) {
  *out = 0;
  if (*arg_num >= args.size()) return false;
  const Value& v = args[*arg_num];
  // The operand is used up even if it proves unsuitable, so the verb takes the one after it.
  ++*arg_num;
  if (v.type() != types::Int()) return false;
  int64_t n = v.AsInt();
  if (n > kTooLarge || n < -kTooLarge) return false;
  *out = static_cast<int>(n);
  return true;
}

}  // namespace

void Printer::DoPrintf(std::string_view format, std::span<const Value> args) {
  const size_t end = format.size();
  size_t arg_num = 0;
  // Set by any index in the format, even a bad one, and not reset between directives. It turns off
  // the check for extra operands, since after a jump the position no longer tells which were used.
  bool reordered = false;
  size_t i = 0;
  while (i < end) {
    size_t pct = format.find('%', i);
    if (pct == std::string_view::npos) pct = end;
    if (pct > i) out_.append(format.substr(i, pct - i));
    if (pct >= end) break;
    i = pct + 1;

    // Each directive starts from clear flags; otherwise the width of one would apply to the next.
    f_ = Flags();
    bool good_arg_num = true;
    for (; i < end; ++i) {
      char c = format[i];
      if (c == '#') {
        f_.sharp = true;
      } else if (c == '0') {
        // Together with the '-' branch this makes the order of the two flags irrelevant: "%-05d"
        // and "%0-5d" both end with minus set and zero clear.
        f_.zero = !f_.minus;  // zeros only pad on the left
      } else if (c == '+') {
        f_.plus = true;
      } else if (c == '-') {
        f_.minus = true;
        f_.zero = false;
      } else if (c == ' ') {
        f_.space = true;
      } else {
        break;
      }
    }

    // An index may stand before a '*', after the precision's point, or before the verb, so it is
    // looked for at each of these places. after_index remembers that one was just read and still
    // awaits its '*' or verb.
    Index idx = ArgNumber(arg_num, format, i, args.size(), &reordered);
    arg_num = idx.arg;
    i = idx.next;
    bool after_index = idx.found;
    good_arg_num = good_arg_num && idx.good;

    if (i < end && format[i] == '*') {
      ++i;
      f_.wid_present = IntFromArg(args, &arg_num, &f_.wid);
      if (!f_.wid_present) out_ += "%!(BADWIDTH)";
      // An operand of -8 acts like "-8" in the format: width 8, padded on the right. IntFromArg
      // leaves 0 on failure, so a bad width passes through unchanged.
      if (f_.wid < 0) {  // a negative width asks for left justification
        f_.wid = -f_.wid;
        f_.minus = true;
        f_.zero = false;
      }
      after_index = false;
    } else {
      Num n = ParseNum(format, i, end);
      f_.wid = n.value;
      f_.wid_present = n.present;
      i = n.next;
      if (after_index && f_.wid_present) good_arg_num = false;  // "%[3]2d"
    }

    if (i < end && format[i] == '.') {
      ++i;
      if (after_index) good_arg_num = false;  // "%[3].2d"
      idx = ArgNumber(arg_num, format, i, args.size(), &reordered);
      arg_num = idx.arg;
      i = idx.next;
      after_index = idx.found;
      good_arg_num = good_arg_num && idx.good;
      if (i < end && format[i] == '*') {
        ++i;
        f_.prec_present = IntFromArg(args, &arg_num, &f_.prec);
        // A negative precision counts as none given and is also reported as bad.
        if (f_.prec < 0) {
          f_.prec = 0;
          f_.prec_present = false;
        }
        if (!f_.prec_present) out_ += "%!(BADPREC)";
        after_index = false;
      } else {
        Num n = ParseNum(format, i, end);
        f_.prec = n.present ? n.value : 0;
        f_.prec_present = true;  // "." alone is precision 0
        i = n.next;
      }
    }

    // An index that was read and not yet used belongs to the verb, so none is looked for again.
    // "%6[2]d" finds its index only here.
    if (!after_index) {
      idx = ArgNumber(arg_num, format, i, args.size(), &reordered);
      arg_num = idx.arg;
      i = idx.next;
      good_arg_num = good_arg_num && idx.good;
    }

    // Reached for a '%' at the end, as in "100%", and for a number above the limit, since ParseNum
    // then skips to the end. The loop is left, but the check for extra operands still runs.
    if (i >= end) {
      out_ += "%!(NOVERB)";
      break;
    }
    char32_t verb = static_cast<unsigned char>(format[i]);
    if (verb < 0x80) {
      ++i;
    } else {
      unicode::Decoded d = unicode::DecodeRune(format.substr(i));
      verb = d.rune;
      i += static_cast<size_t>(d.width);
    }

    if (verb == '%') {  // uses no operand; flags and width are ignored
      // arg_num is not moved here, nor in the two error branches below, so a directive that prints
      // no operand doesn't use one up.
      out_ += '%';
    } else if (!good_arg_num) {
      out_ += "%!";
      WriteVerb(verb);
      out_ += "(BADINDEX)";
    } else if (arg_num >= args.size()) {
      out_ += "%!";
      WriteVerb(verb);
      out_ += "(MISSING)";
    } else {
      // With 'v' these two flags choose a form of the whole value and not of a number, so they
      // move to fields of their own: PrintRecord names its fields on plus_v, and PrintList
      // switches to braces on sharp_v.
      if (verb == 'v') {
        if (f_.sharp) {
          f_.sharp = false;
          f_.sharp_v = true;
        }
        if (f_.plus) {
          f_.plus = false;
          f_.plus_v = true;
        }
      }
      PrintArg(args[arg_num], verb);
      ++arg_num;
    }
  }

  if (!reordered && arg_num < args.size()) {
    // The last directive's flags are still set and would otherwise shape the operands listed here.
    f_ = Flags();
    out_ += "%!(EXTRA ";
    for (size_t k = arg_num; k < args.size(); ++k) {
      if (k > arg_num) out_ += ", ";
      if (args[k].IsAbsent()) {
        out_ += "<nil>";
      } else {
        out_ += args[k].type()->name();
        out_ += '=';
        PrintArg(args[k], 'v');
      }
    }
    out_ += ')';
  }
}

void Printer::DoPrint(std::span<const Value> args) {
  bool prev_string = false;
  for (size_t k = 0; k < args.size(); ++k) {
    bool is_string = args[k].kind() == Kind::kString;
    // A space is added only between two operands that are both not strings: 1, 2, "a", 3 gives "1
    // 2a3". The kind decides, so a value that merely has a text form still gets its space.
    if (k > 0 && !is_string && !prev_string) out_ += ' ';
    PrintArg(args[k], 'v');
    prev_string = is_string;
  }
}

// Unlike DoPrint, this puts a space between all operands, strings included, and ends the line even
// when there are none.
void Printer::DoPrintln(std::span<const Value> args) {
  for (size_t k = 0; k < args.size(); ++k) {
    if (k > 0) out_ += ' ';
    PrintArg(args[k], 'v');
  }
  out_ += '\n';
}

}  // namespace format_detail

using format_detail::Printer;

// Appends after whatever out already holds. format must not be a view into out, because growing
// the string can move its storage while the format is still being read.
void AppendSprintf(std::string& out, std::string_view format, std::span<const Value> args) {
  Printer(out).DoPrintf(format, args);
}

std::string Sprintf(std::string_view format, std::span<const Value> args) {
  std::string out;
  // A guess at the final length to save reallocations; longer results still grow as needed.
  out.reserve(format.size() + 16);
  Printer(out).DoPrintf(format, args);
  return out;
}

void AppendSprint(std::string& out, std::span<const Value> args) { Printer(out).DoPrint(args); }

std::string Sprint(std::span<const Value> args) {
  std::string out;
  Printer(out).DoPrint(args);
  return out;
}

std::string Sprintln(std::span<const Value> args) {
  std::string out;
  Printer(out).DoPrintln(args);
  return out;
}

// An absent value has no type to ask, so it is tested first and gets the same text that %T gives.
std::string TypeName(const Value& v) { return v.IsAbsent() ? "<nil>" : v.type()->name(); }

// Goes straight to PrintArg, so the value gets its %v form without a format being read.
void AppendValue(std::string& out, const Value& v) { Printer(out).PrintArg(v, 'v'); }

std::string FormatValue(const Value& v) {
  std::string out;
  AppendValue(out, v);
  return out;
}

}  // namespace vorn
