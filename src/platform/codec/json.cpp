// JSON over nlohmann-json: the reader builds values straight from the
// library's event interface (no intermediate document), the writer builds a
// library document and lets it print.
#include <charconv>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/internal.h"

namespace vorn {

using codec_internal::Deref;
using codec_internal::KeyText;
using codec_internal::SyntaxError;
using Json = nlohmann::json;

namespace {

constexpr std::string_view kFormat = "json";

// The library's message without its "[json.exception...] " tag and with the
// position in our own form; the position is computed from the byte offset
// when the message has none (number overflow, for one).
Error JsonError(std::string_view data, size_t position, std::string_view what) {
  if (what.starts_with("[")) {
    size_t end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  int line = 0;
  int column = 0;
  constexpr std::string_view kAt = "parse error at line ";
  constexpr std::string_view kColumn = ", column ";
  if (what.starts_with(kAt)) {
    std::string_view rest = what.substr(kAt.size());
    size_t comma = rest.find(kColumn);
    size_t colon = rest.find(": ");
    if (comma != std::string_view::npos && colon != std::string_view::npos && comma < colon) {
      line = std::atoi(std::string(rest.substr(0, comma)).c_str());
      column = std::atoi(std::string(rest.substr(comma + kColumn.size(), colon)).c_str());
      return SyntaxError(kFormat, line, column, rest.substr(colon + 2));
    }
  }
  if (what.starts_with("parse error: ")) what.remove_prefix(13);
  // The position counts bytes read, so the last byte read is at position - 1. For "[1e400]"
  // position 6 gives offset 5 and column 6. Zero is kept apart because the unsigned subtraction
  // would wrap.
  codec_internal::LineColumn(data, position > 0 ? position - 1 : 0, &line, &column);
  return SyntaxError(kFormat, line, column, what);
}

// Builds the value from parse events. An open list or object has a Frame on stack_, and a finished
// value goes through Put into the innermost frame, or into root_ when none is open. Returning
// false stops the parse, with the reason already in err_. The input must outlive the builder,
// which holds a view of it.
class Builder : public nlohmann::json_sax<Json> {
 public:
  explicit Builder(std::string_view data) : data_(data) {}

  bool null() override { return Put(Value()); }
  bool boolean(bool b) override { return Put(Value::Bool(b)); }
  // Every JSON number is a float64; an integer converts exactly as rounded.
  bool number_integer(number_integer_t i) override {
    return Put(Value::Float64(static_cast<double>(i)));
  }
  bool number_unsigned(number_unsigned_t u) override {
    return Put(Value::Float64(static_cast<double>(u)));
  }
  bool number_float(number_float_t f, const string_t&) override { return Put(Value::Float64(f)); }
  bool string(string_t& s) override { return Put(Value::String(std::move(s))); }
  bool binary(binary_t&) override { return Put(Value()); }  // not produced for JSON text

  bool start_object(std::size_t) override {
    if (!Room()) return false;
    stack_.push_back(Frame{true, Map(types::MapStringAny()), List(), {}});
    return true;
  }
  bool key(string_t& k) override {
    stack_.back().key = std::move(k);
    return true;
  }
  bool end_object() override {
    Value v(stack_.back().map);
    // The frame must be popped before Put, or the object would be stored inside itself instead of
    // in its parent.
    stack_.pop_back();
    return Put(std::move(v));
  }
  bool start_array(std::size_t) override {
    if (!Room()) return false;
    stack_.push_back(Frame{false, Map(), List(types::ListOfAny()), {}});
    return true;
  }
  bool end_array() override {
    Value v(stack_.back().list);
    stack_.pop_back();
    return Put(std::move(v));
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    err_ = JsonError(data_, position, ex.what());
    err_position_ = position;
    return false;
  }

  Value root() const { return root_; }
  const Error& err() const { return err_; }
  // Bytes read when the library reported its error.
  size_t err_position() const { return err_position_; }

 private:
  // is_map tells which of map and list is filled. The key waits here while its value is built; a
  // nested object has its own frame and so leaves it intact.
  struct Frame {
    bool is_map;
    Map map;
    List list;
    std::string key;
  };

  bool Put(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
    } else if (stack_.back().is_map) {
      stack_.back().map.Set(stack_.back().key, std::move(v));
    } else {
      stack_.back().list.push_back(std::move(v));
    }
    return true;
  }

  bool Room() {
    // Asked before the push: with a limit of 1000, the 1000th level finds 999 frames and passes,
    // while the 1001st finds 1000 and fails.
    if (stack_.size() < static_cast<size_t>(kMaxNesting)) return true;
    err_ =
        SyntaxError(kFormat, 0, 0,
                    "lists and objects nested more than " + std::to_string(kMaxNesting) + " deep");
    return false;
  }

  std::string_view data_;
  std::vector<Frame> stack_;
  Value root_;
  Error err_;
  size_t err_position_ = 0;
};

// Builds the library document for v; false with *err on a value JSON cannot
// hold.
bool ToJson(const Value& in, int depth, Json* out, Error* err) {
  // The root has depth 0 and each level adds one. Without this bound a map that holds itself would
  // recurse until the stack ran out.
  if (depth > kMaxNesting) {
    *err = codec_internal::EncodeError(kFormat, "value nested more than " +
                                                    std::to_string(kMaxNesting) +
                                                    " deep (a list or map that holds itself?)");
    return false;
  }
  Value v = Deref(in);
  Kind kind = v.kind();
  if (kind == Kind::kInvalid) {
    *out = nullptr;
    return true;
  }
  if (kind == Kind::kBool) {
    *out = v.AsBool();
    return true;
  }
  if (IsSignedKind(kind)) {
    *out = v.AsInt();
    return true;
  }
  if (IsUnsignedKind(kind)) {
    *out = v.AsUint();
    return true;
  }
  if (IsFloatKind(kind)) {
    double f = v.AsFloat();
    if (std::isnan(f) || std::isinf(f)) {
      *err = codec_internal::EncodeError(kFormat,
                                         std::string("unsupported value: ") + (std::isnan(f) ? "NaN"
                                                                               : f > 0 ? "+Inf"
                                                                                       : "-Inf"));
      return false;
    }
    if (kind == Kind::kFloat32) {
      // The shortest digits of the float32, so 0.1f prints as 0.1.
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(f));
      // Reading the short text back gives the double nearest to 0.1, where plain widening of 0.1f
      // would print as 0.10000000149011612.
      std::from_chars(buf, res.ptr, f);
    }
    // The limit is 2^53, below which a whole double converts to int64_t exactly. It also keeps the
    // cast in range: 1e21 fails the test and stays a float.
    if (f == std::trunc(f) && std::fabs(f) < 9007199254740992.0) {
      *out = static_cast<int64_t>(f);  // 3, not 3.0
    } else {
      *out = f;
    }
    return true;
  }
  if (kind == Kind::kString) {
    *out = v.AsString();
    return true;
  }
  if (codec_internal::IsTime(v)) {
    *out = codec_internal::TimeText(v.AsTime());
    return true;
  }
  if (codec_internal::IsList(v)) {
    // A nil list is written as null, while an empty one passes on and becomes [].
    if (v.IsNil()) {
      *out = nullptr;
      return true;
    }
    *out = Json::array();
    for (const Value& e : v.AsList()) {
      Json j;
      // The inner *err goes up unchanged. *out may be half built by then, and EncodeJSON discards
      // it.
      if (!ToJson(e, depth + 1, &j, err)) return false;
      out->push_back(std::move(j));
    }
    return true;
  }
  if (codec_internal::IsMap(v)) {
    if (v.IsNil()) {
      *out = nullptr;
      return true;
    }
    *out = Json::object();
    for (const auto& [k, e] : v.AsMap()) {
      auto [key, kerr] = KeyText(k, kFormat);
      if (kerr) {
        *err = kerr;
        return false;
      }
      Json j;
      if (!ToJson(e, depth + 1, &j, err)) return false;
      (*out)[key] = std::move(j);
    }
    return true;
  }
  *err = codec_internal::EncodeError(kFormat, "cannot write a value of type " + v.type()->name());
  return false;
}

}  // namespace

// Runs the parser with a Builder and picks which error to report. On failure the value is absent,
// even when part of the document was already built.
Result<Value> DecodeJSON(std::string_view data) {
  Builder builder(data);
  // The library's lexer takes a NUL byte outside a text for the end of the
  // input, which would accept "{}\0 junk": a NUL byte there is an error of
  // its own, unless the library failed before reaching it.
  size_t nul = data.find('\0');
  auto nul_error = [&] {
    int line = 0;
    int column = 0;
    codec_internal::LineColumn(data, nul, &line, &column);
    return Result<Value>{Value(), SyntaxError(kFormat, line, column, "unexpected NUL byte")};
  };
  try {
    if (!Json::sax_parse(data.begin(), data.end(), &builder)) {
      Error err = builder.err();
      if (!err) err = SyntaxError(kFormat, 0, 0, "invalid document");
      // The NUL is to blame if the library read past it: in "[1,\0 2]" nul is 3 and the error
      // position 4. In "[1,,\0]" both are 4, so the library's error stands. A message naming
      // U+0000 is about a NUL inside a text and is kept. The nesting error leaves the position at
      // 0, so it is kept too.
      bool at_nul = nul != std::string_view::npos && builder.err_position() > nul &&
                    err.message().find("U+0000") == std::string::npos;
      if (at_nul) return nul_error();
      return {Value(), err};
    }
    // A parse that succeeds here stopped at the NUL as if it were the end, so the bytes after it
    // were not checked.
    if (nul != std::string_view::npos) return nul_error();
  } catch (const std::exception& e) {
    return {Value(), SyntaxError(kFormat, 0, 0, e.what())};
  } catch (...) {
    return {Value(), SyntaxError(kFormat, 0, 0, "unknown failure while reading")};
  }
  return {builder.root(), Error()};
}

Result<std::string> EncodeJSON(const Value& v, int indent) {
  try {
    Json doc;
    Error err;
    if (!ToJson(v, 0, &doc, &err)) return {"", err};
    // A negative indent gives compact output, while 0 still breaks lines. The false argument
    // leaves non-ASCII characters unescaped, and replace writes U+FFFD for invalid UTF-8 where the
    // library's default would throw.
    return {doc.dump(indent < 0 ? -1 : indent, ' ', false, Json::error_handler_t::replace),
            Error()};
  } catch (const std::exception& e) {
    return {"", codec_internal::EncodeError(kFormat, e.what())};
  } catch (...) {
    return {"", codec_internal::EncodeError(kFormat, "unknown failure while writing")};
  }
}

}  // namespace vorn
