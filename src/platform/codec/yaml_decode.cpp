// YAML reading over yaml-cpp's event parser: values are built straight from
// the events, with our own scalar typing (yaml-cpp leaves scalars as text),
// our own handling of anchors and aliases (copies, with a bound on how far
// aliases may multiply the document) and a check that nothing follows the
// first document but another document.
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <exception>
#include <map>
#include <set>
#include <streambuf>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/internal.h"
#include "platform/codec/yaml_internal.h"
#include "platform/unicode/unicode.h"

namespace vorn {

using codec_internal::SyntaxError;

namespace {

constexpr std::string_view kFormat = "yaml";
constexpr std::string_view kTagPrefix = "tag:yaml.org,2002:";
// Aliases may add this many values, and beyond it no more than ten times
// the values written out in the document.
constexpr size_t kAliasBudget = 1000000;

// Thrown out of the event handler to stop the parse with an error.
struct Failure {
  Error err;
};

Error At(const YAML::Mark& mark, std::string_view message) {
  if (mark.is_null()) return SyntaxError(kFormat, 0, 0, message);
  return SyntaxError(kFormat, mark.line + 1, mark.column + 1, message);
}

[[noreturn]] void Fail(const YAML::Mark& mark, std::string_view message) {
  throw Failure{At(mark, message)};
}

std::string Quoted(std::string_view s) {
  std::string q = "\"";
  q += s;
  q += '"';
  return q;
}

// A tagged or quoted scalar. Plain scalars carry the tag "?", quoted ones and
// those with the non-specific tag "!" stay text.
Value ResolveScalar(const YAML::Mark& mark, const std::string& tag, const std::string& text) {
  if (tag == "?") return codec_internal::ResolvePlainYAML(text);
  if (!std::string_view(tag).starts_with(kTagPrefix)) return Value::String(text);
  std::string_view name = std::string_view(tag).substr(kTagPrefix.size());
  if (name == "null") return Value();
  if (name == "timestamp") {
    if (auto t = codec_internal::ParseYAMLTimestamp(text)) return Value::Time(*t);
    Fail(mark, "cannot read " + Quoted(text) + " as a !!timestamp");
  }
  if (name != "int" && name != "float" && name != "bool") return Value::String(text);
  Value v = codec_internal::ResolvePlainYAML(text);
  Kind k = v.kind();
  if (name == "int" && (k == Kind::kInt || k == Kind::kUint64)) return v;
  if (name == "bool" && k == Kind::kBool) return v;
  if (name == "float") {
    if (k == Kind::kFloat64) return v;
    if (k == Kind::kInt) return Value::Float64(static_cast<double>(v.AsInt()));
    if (k == Kind::kUint64) return Value::Float64(static_cast<double>(v.AsUint()));
  }
  Fail(mark, "cannot read " + Quoted(text) + " as a !!" + std::string(name));
}

enum class Mode {
  kDocument,   // any value; every mapping map[interface {}]interface {}
  kStringMap,  // a mapping whose top level is map[string]interface {}
};

class Builder : public YAML::EventHandler {
 public:
  explicit Builder(Mode mode) : mode_(mode) {}

  // A map entry cut off before its ":", found while building.
  const std::optional<Error>& cut_off() const { return cut_off_; }

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnAnchor(const YAML::Mark&, const std::string& name) override { anchor_name_ = name; }

  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    Complete(Node{Value(), true, "", mark}, anchor);
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& text) override {
    if (stack_.empty() && mode_ == Mode::kStringMap) Fail(mark, "the document is not a map");
    Complete(Node{ResolveScalar(mark, tag, text), true, text, mark}, anchor);
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    auto it = anchors_.find(anchor);
    if (it == anchors_.end()) {
      auto open = open_.find(anchor);
      std::string name = open == open_.end() ? std::string() : " *" + open->second;
      Fail(mark, "the alias" + name + " refers to a list or map that holds it");
    }
    const Node& n = it->second;
    Value copy = Copy(n.value, stack_.size(), mark);
    Complete(Node{std::move(copy), n.scalar, n.text, mark}, 0);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    if (stack_.empty() && mode_ == Mode::kStringMap) Fail(mark, "the document is not a map");
    Open(mark, anchor,
         Frame{false, false, List(types::ListOfAny()), Map(), {}, {}, {}, false, anchor, mark});
  }
  void OnSequenceEnd() override { Close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    bool text_keys = stack_.empty() && mode_ == Mode::kStringMap;
    Map m(text_keys ? types::MapStringAny() : types::MapAnyAny());
    Open(mark, anchor, Frame{true, text_keys, List(), m, {}, {}, {}, false, anchor, mark});
  }
  void OnMapEnd() override { Close(); }

  bool has_root() const { return has_root_; }
  const Value& root() const { return root_; }

 private:
  std::optional<Error> cut_off_;
  // A finished value with what keys need: whether it is a scalar and the
  // scalar's text as written.
  struct Node {
    Value value;
    bool scalar;
    std::string text;
    YAML::Mark mark;
  };
  struct Frame {
    bool is_map;
    bool text_keys;  // the top level of DecodeYAMLMap: keys as written
    List list;
    Map map;
    Value key;
    std::string key_text;
    YAML::Mark key_mark;
    bool have_key;
    YAML::anchor_t anchor;
    YAML::Mark mark;
  };

  void Open(const YAML::Mark& mark, YAML::anchor_t anchor, Frame frame) {
    if (stack_.size() >= static_cast<size_t>(kMaxNesting)) {
      Fail(mark, "lists and maps nested more than " + std::to_string(kMaxNesting) + " deep");
    }
    if (anchor != 0) open_[anchor] = std::exchange(anchor_name_, std::string());
    stack_.push_back(std::move(frame));
  }

  void Close() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    Value v = f.is_map ? Value(f.map) : Value(f.list);
    Complete(Node{std::move(v), false, "", f.mark}, f.anchor);
  }

  void Complete(Node node, YAML::anchor_t anchor) {
    ++nodes_;
    if (anchor != 0) {
      open_.erase(anchor);
      anchor_name_.clear();
      anchors_[anchor] = node;
    }
    if (stack_.empty()) {
      root_ = std::move(node.value);
      has_root_ = true;
      return;
    }
    Frame& f = stack_.back();
    if (!f.is_map) {
      f.list.push_back(std::move(node.value));
      return;
    }
    if (!f.have_key) {
      if (f.text_keys) {
        if (!node.scalar) Fail(node.mark, "a key of the top-level map must be a scalar");
        f.key_text = std::move(node.text);
      } else {
        Kind k = node.value.kind();
        if (k == Kind::kList || k == Kind::kMap)
          Fail(node.mark, "a list or map cannot be a map key");
        f.key = std::move(node.value);
      }
      f.key_mark = node.mark;
      f.have_key = true;
      return;
    }
    // yaml-cpp takes a block-map line without its ":" ("b" at the end of
    // the input) as a key with an empty value placed at the key itself;
    // a written empty value ("b:") sits after the ":".
    // The error is kept until the parse has ended: a syntax error that the
    // parser reports later (an unclosed flow list) says more.
    if (node.scalar && node.value.IsAbsent() && !node.mark.is_null() &&
        node.mark.pos == f.key_mark.pos && !cut_off_) {
      cut_off_ = At(f.key_mark, "could not find expected ':'");
    }
    if (f.text_keys) {
      f.map.Set(f.key_text, std::move(node.value));
    } else {
      f.map.Set(f.key, std::move(node.value));
    }
    f.have_key = false;
  }

  // A deep copy of an anchored value for an alias, so that the document's
  // maps and lists are never shared.
  Value Copy(const Value& v, size_t depth, const YAML::Mark& mark) {
    if (++copies_ > kAliasBudget && copies_ > 10 * nodes_) {
      Fail(mark, "the document's aliases expand it too far");
    }
    if (depth >= static_cast<size_t>(kMaxNesting)) {
      Fail(mark, "lists and maps nested more than " + std::to_string(kMaxNesting) + " deep");
    }
    if (v.kind() == Kind::kList) {
      List out(v.type());
      out.reserve(v.Len());
      for (const Value& e : v.AsList()) out.push_back(Copy(e, depth + 1, mark));
      return Value(out);
    }
    if (v.kind() == Kind::kMap) {
      Map out(v.type());
      for (const auto& [k, e] : v.AsMap()) out.Set(k, Copy(e, depth + 1, mark));
      return Value(out);
    }
    return v;
  }

  Mode mode_;
  std::vector<Frame> stack_;
  std::map<YAML::anchor_t, Node> anchors_;
  std::map<YAML::anchor_t, std::string> open_;  // anchors of unfinished lists and maps
  std::string anchor_name_;
  size_t nodes_ = 0;
  size_t copies_ = 0;
  Value root_;
  bool has_root_ = false;
};

// Stops the parse at the start of the next document.
struct NextDocument {
  YAML::Mark mark;
};

class Probe : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark& mark) override { throw NextDocument{mark}; }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}
};

std::vector<std::string_view> Lines(std::string_view data) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= data.size()) {
    size_t nl = data.find('\n', start);
    if (nl == std::string_view::npos) nl = data.size();
    std::string_view line = data.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = nl + 1;
  }
  return lines;
}

// A second document must open with "---" (or a directive), or follow a
// "..." line. yaml-cpp also starts a "document" at text the first one could
// not take (a line "-b" after a list), which would otherwise be dropped.
bool ProperDocumentStart(std::string_view data, int line) {
  std::vector<std::string_view> lines = Lines(data);
  if (line < 0 || static_cast<size_t>(line) >= lines.size()) return true;
  std::string_view here = lines[static_cast<size_t>(line)];
  if (here.starts_with("%")) return true;
  if (here.starts_with("---") && (here.size() == 3 || here[3] == ' ' || here[3] == '\t')) {
    return true;
  }
  for (int i = line - 1; i >= 0; --i) {
    std::string_view l = lines[static_cast<size_t>(i)];
    size_t first = l.find_first_not_of(" \t");
    if (first == std::string_view::npos || l[first] == '#') continue;
    return l.starts_with("...");
  }
  return false;
}

class ViewBuf : public std::streambuf {
 public:
  explicit ViewBuf(std::string_view s) {
    char* p = const_cast<char*>(s.data());
    setg(p, p, p + s.size());
  }
};

// YAML text is Unicode without NUL; yaml-cpp would read a NUL byte and
// invalid UTF-8 as something else. Input in UTF-16 or UTF-32, marked by its
// byte-order mark, is left to yaml-cpp, which decodes it.
Error CheckBytes(std::string_view data) {
  auto starts = [&](std::string_view bom) { return data.starts_with(bom); };
  using namespace std::string_view_literals;
  if (starts("\xFF\xFE"sv) || starts("\xFE\xFF"sv) || starts("\x00\x00\xFE\xFF"sv)) {
    return Error();
  }
  size_t i = 0;
  while (i < data.size()) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (c < 0x80) {
      if (c == 0) {
        int line = 0;
        int column = 0;
        codec_internal::LineColumn(data, i, &line, &column);
        return SyntaxError(kFormat, line, column, "control characters are not allowed");
      }
      ++i;
      continue;
    }
    unicode::Decoded d = unicode::DecodeRune(data.substr(i));
    if (d.rune == unicode::kRuneError && d.width == 1) {
      int line = 0;
      int column = 0;
      codec_internal::LineColumn(data, i, &line, &column);
      return SyntaxError(kFormat, line, column, "invalid UTF-8");
    }
    i += static_cast<size_t>(d.width);
  }
  return Error();
}

Result<Value> Decode(std::string_view data, Mode mode) {
  if (Error err = CheckBytes(data)) return {Value(), err};
  try {
    ViewBuf buf(data);
    std::istream in(&buf);
    YAML::Parser parser(in);
    Builder builder(mode);
    if (!parser.HandleNextDocument(builder)) return {Value(), Error()};
    try {
      Probe probe;
      parser.HandleNextDocument(probe);
    } catch (const NextDocument& next) {
      if (!ProperDocumentStart(data, next.mark.line)) {
        return {Value(), At(next.mark, "unexpected text after the end of the document")};
      }
    }
    if (builder.cut_off()) return {Value(), *builder.cut_off()};
    return {builder.root(), Error()};
  } catch (const Failure& f) {
    return {Value(), f.err};
  } catch (const YAML::DeepRecursion& e) {
    return {Value(), At(e.mark, "lists and maps nested too deep")};
  } catch (const YAML::Exception& e) {
    return {Value(), At(e.mark, e.msg)};
  } catch (const std::exception& e) {
    return {Value(), SyntaxError(kFormat, 0, 0, e.what())};
  } catch (...) {
    return {Value(), SyntaxError(kFormat, 0, 0, "unknown failure while reading")};
  }
}

}  // namespace

Result<Value> DecodeYAMLDocument(std::string_view data) { return Decode(data, Mode::kDocument); }

Result<Map> DecodeYAMLMap(std::string_view data) {
  auto [v, err] = Decode(data, Mode::kStringMap);
  if (err || v.kind() != Kind::kMap) return {Map(types::MapStringAny()), err};
  return {v.AsMap(), Error()};
}

}  // namespace vorn
