// The JSON text of values inserted into script: null, booleans, numbers,
// quoted texts with the characters that could end a script element
// escaped, lists (a list of bytes as Base64), maps with text keys in key
// order, records by their exported fields, points in time as RFC 3339.
#include "platform/format/strconv.h"
#include "platform/htmltemplate/escapers.h"
#include "platform/template/stack.h"
#include "platform/template/values.h"
#include "platform/unicode/unicode.h"

namespace vorn::htmltmpl {

namespace {

// Checked in Encode. A pointer counts as a level of its own, so a list reached through a pointer
// uses up two.
constexpr int kMaxDepth = 1000;  // beyond this a value is taken to be cyclic

void AppendJSONString(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t start = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b >= 0x20 && b != '\\' && b != '"' && b != '<' && b != '>' && b != '&') {
        ++i;
        continue;
      }
      out.append(s.substr(start, i - start));
      switch (b) {
        case '\\':
        case '"':
          out += '\\';
          out += static_cast<char>(b);
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        // Control characters without a short form and '<', '>' and '&' come here. Two hex digits
        // are enough since b is below 0x80: '<' is 0x3c, which gives 3 and c.
        default:
          out += "\\u00";
          out += kHex[b >> 4];
          out += kHex[b & 0xf];
      }
      start = ++i;
      continue;
    }
    unicode::Decoded d = unicode::DecodeRune(s.substr(i));
    // A real U+FFFD in the text has width 3. Width 1 marks a byte that is not valid UTF-8, and one
    // replacement character is written for it before decoding resumes at the next byte.
    if (d.rune == unicode::kRuneError && d.width == 1) {
      out.append(s.substr(start, i - start));
      out += "\\ufffd";
      start = ++i;
      continue;
    }
    // JSON allows these two line separators in a string, but script before ES2019 took them as
    // line ends there, so they are written as escapes.
    if (d.rune == 0x2028 || d.rune == 0x2029) {
      out.append(s.substr(start, i - start));
      out += d.rune == 0x2028 ? "\\u2028" : "\\u2029";
      i += static_cast<size_t>(d.width);
      start = i;
      continue;
    }
    i += static_cast<size_t>(d.width);
  }
  out.append(s.substr(start));
  out += '"';
}

// Joins three bytes into a 24-bit number and cuts it into four 6-bit indexes. The bytes 1, 2, 3
// make 0x010203, hence the indexes 0, 16, 8, 3 and the text AQID. The caller adds the quotes.
void AppendBase64(std::string& out, const List& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto& e = bytes.elems();
  size_t i = 0;
  // The sum is on the left because size - 2 would wrap around for a list of fewer than two
  // elements.
  for (; i + 2 < e.size(); i += 3) {
    uint32_t n =
        static_cast<uint32_t>(e[i].AsUint() << 16 | e[i + 1].AsUint() << 8 | e[i + 2].AsUint());
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += kAlphabet[n >> 6 & 63];
    out += kAlphabet[n & 63];
  }
  // The rest is 0, 1 or 2. Missing bytes count as zero and '=' fills the group to four characters:
  // a single byte 1 gives AQ==.
  size_t rest = e.size() - i;
  if (rest == 1) {
    uint32_t n = static_cast<uint32_t>(e[i].AsUint() << 16);
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t n = static_cast<uint32_t>(e[i].AsUint() << 16 | e[i + 1].AsUint() << 8);
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += kAlphabet[n >> 6 & 63];
    out += '=';
  }
}

// Walks a value recursively and appends to the caller's string as it goes. Elements of containers
// go back through Encode, so that depth is counted in one place. The first failure returns false
// up the whole chain and leaves its message in error.
class Encoder {
 public:
  explicit Encoder(std::string& out) : out_(out) {}

  bool Encode(const Value& v) {
    // Level 1000 still passes and level 1001 fails. This return skips the decrement, which has no
    // effect because a failure ends the whole encoding.
    if (++depth_ > kMaxDepth || tmpl::StackNearlyExhausted()) {
      return Fail("json: unsupported value: encountered a cycle via " + v.type()->name());
    }
    bool ok = EncodeValue(v);
    --depth_;
    return ok;
  }

  std::string error;

 private:
  bool Fail(std::string message) {
    error = std::move(message);
    return false;
  }

  // Numbers fall out of the switch and are sorted below into signed, unsigned and, for what is
  // left, floating point.
  bool EncodeValue(const Value& v) {
    Kind k = v.kind();
    switch (k) {
      case Kind::kInvalid:
        out_ += "null";
        return true;
      case Kind::kBool:
        out_ += v.AsBool() ? "true" : "false";
        return true;
      case Kind::kString:
        AppendJSONString(out_, v.AsString());
        return true;
      case Kind::kPointer:
        if (v.IsNil()) {
          out_ += "null";
          return true;
        }
        return Encode(v.Elem());
      case Kind::kList:
      case Kind::kArray:
        return EncodeList(v);
      case Kind::kMap:
        return EncodeMap(v);
      case Kind::kRecord:
        return EncodeRecord(v);
      case Kind::kFunc:
      case Kind::kInterface:
        return Fail("json: unsupported type: " + v.type()->name());
      default:
        break;
    }
    if (IsSignedKind(k)) {
      AppendInt(out_, v.AsInt(), 10);
      return true;
    }
    if (IsUnsignedKind(k)) {
      AppendUint(out_, v.AsUint(), 10);
      return true;
    }
    double f = v.AsFloat();
    int bits = k == Kind::kFloat32 ? 32 : 64;
    // JSON has no text for NaN and the infinities. NaN is the one value unequal to itself, and an
    // infinity lies beyond the largest finite double, the bound used here.
    if (f != f || f > 1.7976931348623157e308 || f < -1.7976931348623157e308) {
      return Fail("json: unsupported value: " + FormatFloat(f, 'g', -1, bits));
    }
    AppendFloat(out_, f, 'g', -1, bits);
    return true;
  }

  // A nil list gives null, an empty one a pair of brackets. The Base64 form needs kList with
  // kUint8 elements; a kArray of bytes is written as a list of numbers.
  bool EncodeList(const Value& v) {
    if (v.IsNil()) {
      out_ += "null";
      return true;
    }
    List l = v.AsList();
    if (v.kind() == Kind::kList && v.type()->elem() && v.type()->elem()->kind() == Kind::kUint8) {
      out_ += '"';
      AppendBase64(out_, l);
      out_ += '"';
      return true;
    }
    out_ += '[';
    for (size_t i = 0; i < l.size(); ++i) {
      if (i > 0) out_ += ',';
      if (!Encode(l[i])) return false;
    }
    out_ += ']';
    return true;
  }

  bool EncodeMap(const Value& v) {
    // The key type is checked before nil, so a nil map with keys of another kind is an error and
    // not null.
    const Type* key = v.type()->key();
    if (key == nullptr || key->kind() != Kind::kString) {
      return Fail("json: unsupported type: " + v.type()->name());
    }
    if (v.IsNil()) {
      out_ += "null";
      return true;
    }
    Map m = v.AsMap();
    out_ += '{';
    bool first = true;
    for (const auto& [k, e] : m) {
      if (!first) out_ += ',';
      first = false;
      AppendJSONString(out_, k.AsString());
      out_ += ':';
      if (!Encode(e)) return false;
    }
    out_ += '}';
    return true;
  }

  bool EncodeRecord(const Value& v) {
    // A point in time has the record kind too, so it must be caught before its fields would be
    // written as an object.
    if (v.type() == types::Time()) {
      const Time& t = v.AsTime();
      // RFC 3339 has exactly four digits for the year.
      if (t.year() < 0 || t.year() > 9999) {
        return Fail("Time.MarshalJSON: year outside of range [0,9999]");
      }
      out_ += '"';
      out_ += t.Format("2006-01-02T15:04:05.999999999Z07:00");
      out_ += '"';
      return true;
    }
    // A complex number also arrives as a record and would otherwise come out as an object.
    if (tmpl::IsComplex(v)) return Fail("json: unsupported type: complex128");
    out_ += '{';
    bool first = true;
    if (!EncodeFields(v, v.type(), first, {})) return false;
    out_ += '}';
    return true;
  }

  // The exported fields in order, those of embedded records in their place
  // unless an outer record has a field of the same name.
  bool EncodeFields(const Value& self, const Type* t, bool& first,
                    const std::vector<std::string_view>& outer) {
    // What the embedded records below must not repeat: the outer names and this record's own. The
    // list is complete before the first field is written, so a field declared after an embedded
    // record hides its namesake there too.
    std::vector<std::string_view> names = outer;
    for (const Field& f : t->fields()) {
      if (!f.embedded) names.push_back(f.name);
    }
    for (const Field& f : t->fields()) {
      if (f.embedded && f.type && f.type->kind() == Kind::kRecord) {
        // The embedded fields land in the same object, so first is shared to keep the commas right
        // across levels.
        if (!EncodeFields(f.get(self), f.type, first, names)) return false;
        continue;
      }
      if (!f.exported()) continue;
      bool shadowed = false;
      // Compared with outer and not with names, which already holds this field itself. If a record
      // has ID and embeds one with ID and Name, the embedded ID is left out and Name is written.
      for (auto n : outer) shadowed |= n == f.name;
      if (shadowed) continue;
      if (!first) out_ += ',';
      first = false;
      AppendJSONString(out_, f.name);
      out_ += ':';
      if (!Encode(f.get(self))) return false;
    }
    return true;
  }

  std::string& out_;
  int depth_ = 0;
};

}  // namespace

// On failure out may already hold the text up to the failing part, so the caller has to discard
// it. error must point to a string; it is set on failure alone.
bool AppendJSON(std::string& out, const Value& v, std::string* error) {
  Encoder e(out);
  if (e.Encode(v)) return true;
  *error = e.error;
  return false;
}

}  // namespace vorn::htmltmpl
