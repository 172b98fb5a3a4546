// Escapers for script: values inserted as JSON, and texts inside script
// strings and regular expression literals.
#include "platform/format/format.h"
#include "platform/htmltemplate/escapers.h"
#include "platform/htmltemplate/transition.h"
#include "platform/template/values.h"
#include "platform/unicode/unicode.h"

namespace vorn::htmltmpl {

namespace {

enum class JSTable { kFull, kNorm, kRegexp };

const char* JSReplacement(JSTable t, unsigned char c) {
  switch (c) {
    case 0:
      return "\\0";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\x0b";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '"':
      return "\\x22";
    case '&':
      return "\\x26";
    case '\'':
      return "\\x27";
    case '+':
      return "\\x2b";
    case '/':
      return "\\/";
    case '<':
      return "\\x3c";
    case '>':
      return "\\x3e";
    case '\\':
      return t == JSTable::kNorm ? nullptr : "\\\\";
    default:
      break;
  }
  if (t != JSTable::kRegexp) return nullptr;
  switch (c) {
    case '$':
      return "\\$";
    case '(':
      return "\\(";
    case ')':
      return "\\)";
    case '*':
      return "\\*";
    case '-':
      return "\\-";
    case '.':
      return "\\.";
    case '?':
      return "\\?";
    case '[':
      return "\\[";
    case ']':
      return "\\]";
    case '^':
      return "\\^";
    case '{':
      return "\\{";
    case '|':
      return "\\|";
    case '}':
      return "\\}";
    default:
      return nullptr;
  }
}

void JSReplace(std::string_view s, JSTable t, std::string& out) {
  size_t written = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (const char* repl = JSReplacement(t, c)) {
        out.append(s.substr(written, i - written));
        out.append(repl);
        written = i + 1;
      }
      ++i;
      continue;
    }
    // U+2028 and U+2029 end lines in script.
    if (s.substr(i).starts_with("\u2028") || s.substr(i).starts_with("\u2029")) {
      out.append(s.substr(written, i - written));
      out.append(s[i + 2] == '\xA8' ? "\\u2028" : "\\u2029");
      written = i + 3;
      i += 3;
      continue;
    }
    ++i;
  }
  out.append(s.substr(written));
}

// Through references until a value with its own JSON form (points in
// time) or a value that is not a reference.
Value ToJSONValue(const Value& v) {
  Value r = v;
  while (r.kind() == Kind::kPointer && !r.IsNil() && r.type()->elem() != types::Time()) {
    r = r.Elem();
  }
  return r;
}

// Encodes v as JSON straight into out, with a blank on each side when it
// begins or ends like an identifier or a number (so it cannot run into a
// keyword: in, typeof), or as a comment and null when it cannot be encoded.
void EncodeOrComment(const Value& v, std::string& out) {
  size_t start = out.size();
  std::string error;
  if (!AppendJSON(out, v, &error)) {
    out.resize(start);
    // A blank first, so that x/{{y}} does not become a line comment.
    size_t p = 0;
    while ((p = error.find("*/", p)) != std::string::npos) error.replace(p, 2, "* /");
    out.append(" /* ").append(error).append(" */null ");
    return;
  }
  if (out.size() == start) {
    // x=y/{{.}}*z must not become a comment.
    out.append(" null ");
    return;
  }
  std::string_view json = std::string_view(out).substr(start);
  bool pad = IsJSIdentPart(unicode::DecodeRune(json).rune) ||
             IsJSIdentPart(unicode::DecodeLastRune(json).rune);
  if (pad) {
    out.insert(start, 1, ' ');
    out += ' ';
  }
}

}  // namespace

void EscapeJSStr(std::string_view s, ContentType t, std::string& out) {
  JSReplace(s, t == ContentType::kJSStr ? JSTable::kNorm : JSTable::kFull, out);
}

void EscapeJSRegexp(std::string_view s, ContentType, std::string& out) {
  size_t before = out.size();
  JSReplace(s, JSTable::kRegexp, out);
  // /{{.X}}/ must not become a line comment when .X is empty.
  if (out.size() == before) out.append("(?:)");
}

void EscapeJSValue(std::span<const Value> args, std::string& out) {
  if (args.size() == 1) {
    Value a = ToJSONValue(args[0]);
    if (a.type() == types::JS()) {
      out.append(a.AsString());
      return;
    }
    if (a.type() == types::JSStr()) {
      out.append("\"").append(a.AsString()).append("\"");
      return;
    }
    // A value with a text form (and no JSON form of its own) is its text.
    if (a.type() != types::Time() && a.type() != nullptr && a.kind() != Kind::kPointer &&
        a.type()->string_method() != nullptr) {
      auto text = a.TextForm();
      EncodeOrComment(Value::String(text.value_or("")), out);
      return;
    }
    EncodeOrComment(a, out);
    return;
  }
  std::vector<Value> printable;
  printable.reserve(args.size());
  for (const Value& v : args) printable.push_back(ToJSONValue(v));
  EncodeOrComment(Value::String(Sprint(std::span<const Value>(printable))), out);
}

void EscapeJSValueText(std::string_view s, std::string& out) {
  EncodeOrComment(Value::String(std::string(s)), out);
}

}  // namespace vorn::htmltmpl
