// TOML writing: our own writer, for the layout front matter and config files
// are written in (sorted keys, plain values before sub-tables, two spaces of
// indentation a level, a blank line before each top-level table and [[x]]).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/internal.h"

namespace vorn {

using codec_internal::Deref;
using codec_internal::EncodeError;
using codec_internal::IsList;
using codec_internal::IsMap;

namespace {

// Turns a map value into TOML text by a recursive walk. EncodeTOML unwraps the input and hands the
// top map to Writer::Table, which gets sorted, checked entries from Entries, writes plain values
// through Inline, then calls itself for sub-tables and arrays of tables. Output gathers in out_,
// while the path vector, pushed and popped around each recursion, supplies both the header names
// and the indentation. Errors come back as return values, and EncodeTOML then returns empty text
// instead of the partial output.
constexpr std::string_view kFormat = "toml";

void AppendQuoted(std::string& out, std::string_view raw) {
  std::string s = codec_internal::ValidUTF8(raw);
  out += '"';
  for (char ch : s) {
    // Where char is signed, a byte such as 0xC3 would be negative, pass the c < 0x20 test and be
    // escaped; the cast prevents that.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendKey(std::string& out, std::string_view key) {
  // The empty check is needed because all_of is true for an empty range, and an empty key has to
  // be written as "".
  bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
  if (bare) {
    out += key;
  } else {
    AppendQuoted(out, key);
  }
}

std::string Indent(size_t level) { return std::string(2 * level, ' '); }

bool IsTableValue(const Value& v) { return IsMap(v) && !v.IsNil(); }

// A non-empty list whose elements are all maps: written as [[x]] sections.
bool IsArrayOfTables(const Value& v) {
  // An empty list has no element to give a header to, so it counts as a plain value and is written
  // as [].
  if (!IsList(v) || v.Len() == 0) return false;
  for (const Value& e : v.AsList()) {
    if (!IsTableValue(Deref(e))) return false;
  }
  return true;
}

class Writer {
 public:
  // Writes m as the table named by path, which is empty for the top level. On return path holds
  // what it held before, also after an error.
  Error Table(const Map& m, std::vector<std::string>& path, int depth);
  std::string& out() { return out_; }

 private:
  struct Entry {
    std::string key;
    Value value;
  };

  Error Entries(const Map& m, std::vector<Entry>* entries);
  Error Inline(const Value& v, int depth, std::string& out);
  std::string PathText(const std::vector<std::string>& path);

  std::string out_;
};

// Table passes its depth on to Inline, so one limit covers headers and inline values together and
// ends the walk of a map that holds itself.
Error TooDeep() {
  return EncodeError(kFormat, "value nested more than " + std::to_string(kMaxNesting) +
                                  " deep (a list or map that holds itself?)");
}

// The map's entries with text keys, sorted, absent and nil values left out.
Error Writer::Entries(const Map& m, std::vector<Entry>* entries) {
  for (const auto& [k, e] : m) {
    Value v = Deref(e);
    // Skipping comes before KeyText, so a key that cannot be written causes no error when its
    // value is left out anyway.
    if (!v.IsValid() || v.IsNil()) continue;
    auto [key, err] = codec_internal::KeyText(k, kFormat);
    if (err) return err;
    entries->push_back(Entry{std::move(key), std::move(v)});
  }
  std::sort(entries->begin(), entries->end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  // After sorting, equal texts are neighbours, so one pass finds them. Keys that differ in the map
  // can still clash here: the integer 1 and the string "1" both write as 1.
  for (size_t i = 1; i < entries->size(); ++i) {
    if ((*entries)[i].key == (*entries)[i - 1].key) {
      return EncodeError(kFormat,
                         "two map keys write as the same text \"" + (*entries)[i].key + "\"");
    }
  }
  return Error();
}

std::string Writer::PathText(const std::vector<std::string>& path) {
  std::string s;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) s += '.';
    // Each part is quoted on its own, so a dot inside a key does not split it: the parts a and b.c
    // give a."b.c".
    AppendKey(s, path[i]);
  }
  return s;
}

Error Writer::Inline(const Value& in, int depth, std::string& out) {
  if (depth > kMaxNesting) return TooDeep();
  Value v = Deref(in);
  Kind kind = v.kind();
  if (kind == Kind::kBool) {
    out += v.AsBool() ? "true" : "false";
  } else if (IsSignedKind(kind)) {
    out += std::to_string(v.AsInt());
  } else if (IsUnsignedKind(kind)) {
    // TOML integers are signed 64-bit, so 9223372036854775807 is the largest unsigned value
    // written.
    if (v.AsUint() > static_cast<uint64_t>(INT64_MAX)) {
      return EncodeError(kFormat, "integer " + std::to_string(v.AsUint()) + " is out of range");
    }
    out += std::to_string(v.AsUint());
  } else if (IsFloatKind(kind)) {
    double f = v.AsFloat();
    if (std::isnan(f)) {
      out += "nan";
    } else if (std::isinf(f)) {
      out += f > 0 ? "inf" : "-inf";
    } else {
      // The width matters for a float32: 0.1f is written as 0.1, not with the extra digits it
      // shows once widened to double.
      out += codec_internal::FloatText(f, kind == Kind::kFloat32 ? 32 : 64);
    }
  } else if (kind == Kind::kString) {
    AppendQuoted(out, v.AsString());
  } else if (codec_internal::IsTime(v)) {
    const Time& t = v.AsTime();
    // A TOML date has exactly four year digits.
    if (t.year() < 0 || t.year() > 9999) {
      return EncodeError(kFormat, "time " + t.String() + " has a year outside 0 to 9999");
    }
    out += codec_internal::TimeText(t);
  } else if (IsList(v)) {
    out += '[';
    bool first = true;
    for (const Value& e : v.AsList()) {
      // Checked before the recursion so that the error speaks of a list element; Inline would
      // report just a nil value.
      if (!Deref(e).IsValid()) return EncodeError(kFormat, "cannot write a nil element of a list");
      if (!first) out += ", ";
      first = false;
      if (Error err = Inline(e, depth + 1, out)) return err;
    }
    out += ']';
  } else if (IsMap(v)) {
    std::vector<Entry> entries;
    if (Error err = Entries(v.AsMap(), &entries)) return err;
    out += '{';
    for (size_t i = 0; i < entries.size(); ++i) {
      out += i == 0 ? " " : ", ";
      AppendKey(out, entries[i].key);
      out += " = ";
      if (Error err = Inline(entries[i].value, depth + 1, out)) return err;
    }
    // An empty map gives {}, a filled one { a = 1 }.
    out += entries.empty() ? "}" : " }";
  } else if (!v.IsValid()) {
    return EncodeError(kFormat, "cannot write a nil value");
  } else {
    return EncodeError(kFormat, "cannot write a value of type " + v.type()->name());
  }
  return Error();
}

Error Writer::Table(const Map& m, std::vector<std::string>& path, int depth) {
  if (depth > kMaxNesting) return TooDeep();
  std::vector<Entry> entries;
  if (Error err = Entries(m, &entries)) return err;
  // Plain values need their own pass first: once a [x] header is written, the key lines after it
  // belong to x, not to m.
  for (const Entry& e : entries) {
    if (IsTableValue(e.value) || IsArrayOfTables(e.value)) continue;
    out_ += Indent(path.size());
    AppendKey(out_, e.key);
    out_ += " = ";
    if (Error err = Inline(e.value, depth + 1, out_)) return err;
    out_ += '\n';
  }
  for (const Entry& e : entries) {
    if (IsTableValue(e.value)) {
      // An empty path means a top-level table. Nested headers follow directly, and no blank line
      // opens the output.
      if (path.empty() && !out_.empty()) out_ += '\n';
      path.push_back(e.key);
      // The path already holds this table's own name, so the header is indented one level less
      // than its entries.
      out_ += Indent(path.size() - 1) + "[" + PathText(path) + "]\n";
      Error err = Table(e.value.AsMap(), path, depth + 1);
      // Popped before the error check, so path is restored on both ways out.
      path.pop_back();
      if (err) return err;
    } else if (IsArrayOfTables(e.value)) {
      path.push_back(e.key);
      for (const Value& elem : e.value.AsList()) {
        // Unlike the [x] case, this blank line comes before sections at every depth, including
        // each repeat of the same header.
        if (!out_.empty()) out_ += '\n';
        out_ += Indent(path.size() - 1) + "[[" + PathText(path) + "]]\n";
        if (Error err = Table(Deref(elem).AsMap(), path, depth + 1)) {
          path.pop_back();
          return err;
        }
      }
      path.pop_back();
    }
  }
  return Error();
}

}  // namespace

Result<std::string> EncodeTOML(const Value& in) {
  // Exceptions thrown during the walk are turned into an EncodeError here, so callers have one way
  // of seeing failure.
  try {
    Value v = Deref(in);
    if (!IsMap(v)) {
      std::string what = v.IsValid() ? v.type()->name() : std::string("nil");
      return {"", EncodeError(kFormat, "the top level must be a map, not " + what)};
    }
    Writer w;
    std::vector<std::string> path;
    if (Error err = w.Table(v.AsMap(), path, 0)) return {"", err};
    return {std::move(w.out()), Error()};
  } catch (const std::exception& e) {
    return {"", EncodeError(kFormat, e.what())};
  } catch (...) {
    return {"", EncodeError(kFormat, "unknown failure while writing")};
  }
}

}  // namespace vorn
