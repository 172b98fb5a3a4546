// YAML writing over yaml-cpp's emitter, in block style with sorted keys. The
// emitter does not know our scalar typing, so a text whose plain form would
// read back as something else ("yes", "12", "2015-01-02", "") is quoted here.
#include <yaml-cpp/emitter.h>
#include <yaml-cpp/emittermanip.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/internal.h"
#include "platform/codec/yaml_internal.h"
#include "platform/unicode/unicode.h"

namespace vorn {

using codec_internal::Deref;
using codec_internal::EncodeError;

namespace {

constexpr std::string_view kFormat = "yaml";
// A simple key (one without "? ") is at most this long as written.
constexpr size_t kMaxSimpleKey = 1024;

// Whether the emitter would lose or change a character of s: it writes
// control characters other than line feed raw in plain and single-quoted
// scalars (a final carriage return is dropped on reading), and turns
// noncharacters into U+FFFD.
bool NeedsOwnEscapes(std::string_view s) {
  bool needs = false;
  unicode::ForEachRune(s, [&](char32_t r, size_t, int) {
    if ((r < 0x20 && r != '\n') || (r >= 0x7F && r <= 0x9F) || r == 0x2028 || r == 0x2029 ||
        r == 0xFEFF || (r >= 0xFDD0 && r <= 0xFDEF) || (r & 0xFFFE) == 0xFFFE) {
      needs = true;
    }
  });
  return needs;
}

// s as a double-quoted YAML scalar: every character that is not printable
// in YAML, or that the reader would fold or drop, escaped.
std::string DoubleQuoted(std::string_view s) {
  std::string out = "\"";
  auto hex = [&](char prefix, char32_t r, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '\\';
    out += prefix;
    for (int i = digits - 1; i >= 0; --i) out += kDigits[(r >> (4 * i)) & 0xF];
  };
  unicode::ForEachRune(s, [&](char32_t r, size_t i, int width) {
    switch (r) {
      case '"': out += "\\\""; return;
      case '\\': out += "\\\\"; return;
      case '\n': out += "\\n"; return;
      case '\t': out += "\\t"; return;
      case '\r': out += "\\r"; return;
      default: break;
    }
    if (r < 0x20 || (r >= 0x7F && r <= 0x9F)) {
      hex('x', r, 2);
    } else if (r == 0x2028 || r == 0x2029 || r == 0xFEFF || (r >= 0xFDD0 && r <= 0xFDEF) ||
               (r & 0xFFFE) == 0xFFFE) {
      if (r > 0xFFFF) {
        hex('U', r, 8);
      } else {
        hex('u', r, 4);
      }
    } else {
      out.append(s.substr(i, static_cast<size_t>(width)));
    }
  });
  out += '"';
  return out;
}

class Writer {
 public:
  // tag: a text of plain letters and digits that none of the document's
  // texts contains, for the stand-ins of texts escaped here.
  explicit Writer(std::string tag) : tag_(std::move(tag)) {}
  Error Write(const Value& v, int depth);
  // The document, with each stand-in replaced by its escaped text; false
  // when a stand-in was not found where it was put.
  bool Finish(std::string* text);

 private:
  // The text as the emitter will write it, or as written here.
  std::string Form(const std::string& s);
  void Text(const std::string& raw);
  void Plain(const std::string& s) { out_ << s; }
  Error Key(const Value& k);

  YAML::Emitter out_;
  std::string tag_;
  std::vector<std::string> escaped_;  // by stand-in number
};

// Whether the emitter writes s as it is (needs no quotes to read back as the
// same text).
bool PlainReadsBack(const std::string& s) {
  // A text that begins like a document marker would end a front matter
  // where it stands at the start of a line: quoted.
  if (s.rfind("---", 0) == 0 || s.rfind("...", 0) == 0) return false;
  Value back = codec_internal::ResolvePlainYAML(s);
  return back.kind() == Kind::kString && back.AsString() == s;
}

std::string Writer::Form(const std::string& s) {
  if (NeedsOwnEscapes(s)) return DoubleQuoted(s);
  YAML::Emitter e;
  if (PlainReadsBack(s)) {
    e << s;
  } else {
    e << YAML::DoubleQuoted << s;
  }
  return e.c_str();
}

void Writer::Text(const std::string& raw) {
  std::string s = codec_internal::ValidUTF8(raw);
  if (NeedsOwnEscapes(s)) {
    // The emitter cannot write this text; a plain stand-in takes its place
    // and Finish puts the escaped text there.
    out_ << tag_ + std::to_string(escaped_.size()) + "Z";
    escaped_.push_back(DoubleQuoted(s));
  } else if (!PlainReadsBack(s)) {
    out_ << YAML::DoubleQuoted << s;
  } else {
    out_ << s;
  }
}

bool Writer::Finish(std::string* out) {
  std::string text = out_.c_str();
  if (escaped_.empty()) {
    *out = std::move(text);
    return true;
  }
  std::string result;
  size_t at = 0;
  for (size_t n = 0; n < escaped_.size(); ++n) {
    std::string stand_in = tag_ + std::to_string(n) + "Z";
    size_t p = text.find(stand_in, at);
    if (p == std::string::npos) return false;
    result.append(text, at, p - at);
    result += escaped_[n];
    at = p + stand_in.size();
  }
  result.append(text, at);
  *out = std::move(result);
  return true;
}

// Keys are written like values: a text key that would read back as a
// number is quoted, a number key stays a number.
Error Writer::Key(const Value& in) {
  Value k = Deref(in);
  Kind kind = k.kind();
  out_ << YAML::Key;
  if (kind == Kind::kList || kind == Kind::kArray || kind == Kind::kMap || kind == Kind::kRecord ||
      kind == Kind::kFunc) {
    if (!codec_internal::IsTime(k)) {
      return EncodeError(kFormat, "cannot write a map key of type " + k.type()->name());
    }
  }
  // A key longer than a simple key may be is written after "? " (an
  // escape takes at most four characters a byte).
  if (kind == Kind::kString && k.AsString().size() * 4 + 2 > kMaxSimpleKey &&
      Form(codec_internal::ValidUTF8(k.AsString())).size() > kMaxSimpleKey) {
    out_ << YAML::LongKey;
  }
  return Write(k, 0);
}

Error Writer::Write(const Value& in, int depth) {
  if (depth > kMaxNesting) {
    return EncodeError(kFormat, "value nested more than " + std::to_string(kMaxNesting) +
                                    " deep (a list or map that holds itself?)");
  }
  Value v = Deref(in);
  Kind kind = v.kind();
  if (kind == Kind::kInvalid) {
    out_ << YAML::Null;
  } else if (kind == Kind::kBool) {
    out_ << v.AsBool();
  } else if (IsSignedKind(kind)) {
    Plain(std::to_string(v.AsInt()));
  } else if (IsUnsignedKind(kind)) {
    Plain(std::to_string(v.AsUint()));
  } else if (IsFloatKind(kind)) {
    double f = v.AsFloat();
    if (std::isnan(f)) {
      Plain(".nan");
    } else if (std::isinf(f)) {
      Plain(f > 0 ? ".inf" : "-.inf");
    } else {
      Plain(codec_internal::FloatText(f, kind == Kind::kFloat32 ? 32 : 64));
    }
  } else if (kind == Kind::kString) {
    Text(v.AsString());
  } else if (codec_internal::IsTime(v)) {
    Plain(codec_internal::TimeText(v.AsTime()));
  } else if (codec_internal::IsList(v)) {
    if (v.IsNil()) {
      out_ << YAML::Null;
    } else if (v.Len() == 0) {
      out_ << YAML::Flow << YAML::BeginSeq << YAML::EndSeq;
    } else {
      out_ << YAML::BeginSeq;
      for (const Value& e : v.AsList()) {
        if (Error err = Write(e, depth + 1)) return err;
      }
      out_ << YAML::EndSeq;
    }
  } else if (codec_internal::IsMap(v)) {
    if (v.IsNil()) {
      out_ << YAML::Null;
    } else if (v.Len() == 0) {
      out_ << YAML::Flow << YAML::BeginMap << YAML::EndMap;
    } else {
      // Map order puts numbers before texts; within texts it is byte order,
      // which is the order wanted.
      out_ << YAML::BeginMap;
      for (const auto& [k, e] : v.AsMap()) {
        if (Error err = Key(k)) return err;
        out_ << YAML::Value;
        if (Error err = Write(e, depth + 1)) return err;
      }
      out_ << YAML::EndMap;
    }
  } else {
    return EncodeError(kFormat, "cannot write a value of type " + v.type()->name());
  }
  if (!out_.good()) return EncodeError(kFormat, out_.GetLastError());
  return Error();
}

// Whether any text of v (keys included) contains tag.
bool Mentions(const Value& in, std::string_view tag, int depth) {
  Value v = Deref(in);
  if (depth > kMaxNesting) return false;
  if (v.kind() == Kind::kString) return v.AsString().find(tag) != std::string::npos;
  if (codec_internal::IsList(v)) {
    for (const Value& e : v.AsList()) {
      if (Mentions(e, tag, depth + 1)) return true;
    }
  } else if (codec_internal::IsMap(v)) {
    for (const auto& [k, e] : v.AsMap()) {
      if (Mentions(k, tag, depth + 1) || Mentions(e, tag, depth + 1)) return true;
    }
  }
  return false;
}

}  // namespace

Result<std::string> EncodeYAML(const Value& v) {
  try {
    std::string tag = "vornesc";
    for (int n = 0; Mentions(v, tag, 0); ++n) tag = "vornesc" + std::to_string(n) + "q";
    Writer w(tag);
    if (Error err = w.Write(v, 0)) return {"", err};
    std::string text;
    if (!w.Finish(&text)) return {"", EncodeError(kFormat, "a text could not be written")};
    if (text.empty() || text.back() != '\n') text += '\n';
    return {std::move(text), Error()};
  } catch (const std::exception& e) {
    return {"", EncodeError(kFormat, e.what())};
  } catch (...) {
    return {"", EncodeError(kFormat, "unknown failure while writing")};
  }
}

}  // namespace vorn
