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

namespace vorn {

using codec_internal::Deref;
using codec_internal::EncodeError;

namespace {

constexpr std::string_view kFormat = "yaml";

class Writer {
 public:
  Error Write(const Value& v, int depth);
  YAML::Emitter& emitter() { return out_; }

 private:
  void Text(const std::string& raw);
  void Plain(const std::string& s) { out_ << s; }
  Error Key(const Value& k);

  YAML::Emitter out_;
};

void Writer::Text(const std::string& raw) {
  std::string s = codec_internal::ValidUTF8(raw);
  Value back = codec_internal::ResolvePlainYAML(s);
  if (back.kind() != Kind::kString || back.AsString() != s) {
    out_ << YAML::DoubleQuoted << s;
  } else {
    out_ << s;
  }
}

// Keys are written like values: a text key that would read back as a
// number is quoted, a number key stays a number.
Error Writer::Key(const Value& in) {
  Value k = Deref(in);
  Kind kind = k.kind();
  if (kind == Kind::kList || kind == Kind::kArray || kind == Kind::kMap || kind == Kind::kRecord ||
      kind == Kind::kFunc) {
    if (!codec_internal::IsTime(k)) {
      return EncodeError(kFormat, "cannot write a map key of type " + k.type()->name());
    }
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
        out_ << YAML::Key;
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

}  // namespace

Result<std::string> EncodeYAML(const Value& v) {
  try {
    Writer w;
    if (Error err = w.Write(v, 0)) return {"", err};
    std::string text = w.emitter().c_str();
    if (text.empty() || text.back() != '\n') text += '\n';
    return {std::move(text), Error()};
  } catch (const std::exception& e) {
    return {"", EncodeError(kFormat, e.what())};
  } catch (...) {
    return {"", EncodeError(kFormat, "unknown failure while writing")};
  }
}

}  // namespace vorn
