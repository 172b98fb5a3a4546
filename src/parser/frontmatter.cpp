// Front-matter readers and writers, and the format names.
#include <string>

#include "parser/parser.h"
#include "platform/codec/codec.h"
#include "platform/unicode/unicode.h"

namespace vorn::parser {

namespace {

// The delimiter lines ("+++" alone on a line, blanks and a carriage return
// around it allowed) read as empty lines. A "+++" inside a line (in a text
// value) is part of the document and stays.
std::string removeTOMLIdentifier(std::string_view datum) {
  std::string out;
  out.reserve(datum.size());
  size_t start = 0;
  while (start < datum.size()) {
    size_t end = datum.find('\n', start);
    std::string_view line =
        datum.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Trimming works on this second view, so a line that is kept goes out with its blanks and
    // carriage return intact.
    std::string_view bare = line;
    while (!bare.empty() && (bare.back() == '\r' || bare.back() == ' ' || bare.back() == '\t')) {
      bare.remove_suffix(1);
    }
    while (!bare.empty() && (bare.front() == ' ' || bare.front() == '\t')) bare.remove_prefix(1);
    // A delimiter line loses its text but keeps its line feed, so later lines keep their numbers:
    // "+++\na = 1\n+++\n" becomes "\na = 1\n\n".
    if (bare != "+++") out.append(line);
    // The last line had no line feed, so none is added.
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    start = end + 1;
  }
  return out;
}

Error NilInput() { return Error("input was nil"); }
Error Unsupported() { return Error("Unsupported Format provided"); }

}  // namespace

Result<Map> HandleTOMLMetaData(std::string_view datum) {
  return DecodeTOML(removeTOMLIdentifier(datum));
}

Result<Map> HandleYAMLMetaData(std::string_view datum) { return DecodeYAMLMap(datum); }

Result<Value> HandleJSONMetaData(std::string_view datum) { return DecodeJSON(datum); }

// Picks the delimiters and the reader from the first character of a front matter; a character
// other than these three gives nullopt, which callers must check before using the result.
std::optional<FrontmatterType> DetectFrontMatter(char32_t mark) {
  // The TOML and YAML readers return a Map, but the entry's reader must return a Value. This wraps
  // the map and passes the error on with it.
  auto as_value = [](Result<Map> r) { return Result<Value>{Value(r.first), r.second}; };
  switch (mark) {
    case '+':
      return FrontmatterType{
          "+++", "+++", [as_value](std::string_view d) { return as_value(HandleTOMLMetaData(d)); },
          false};
    case '-':
      return FrontmatterType{
          "---", "---", [as_value](std::string_view d) { return as_value(HandleYAMLMetaData(d)); },
          false};
    case '{':
      return FrontmatterType{"{", "}", HandleJSONMetaData, true};
    default:
      return std::nullopt;
  }
}

Result<std::string> InterfaceToConfig(const Value& in, char32_t mark) {
  // Tested before the mark, so an absent value with an unknown mark reports the nil input, not the
  // format.
  if (in.IsAbsent()) return {"", NilInput()};
  switch (mark) {
    case '-': {
      auto [text, err] = EncodeYAML(in);
      if (err) return {"", err};
      // Nothing is put between the text and the YAML document-end marker, so the marker has its
      // own line only if the encoded text ends in a line feed.
      return {text + "...", Error()};
    }
    case '+': {
      auto [text, err] = EncodeTOML(in);
      if (err) return {"", err};
      return {text, Error()};
    }
    case '{': {
      auto [text, err] = EncodeJSON(in, 3);
      if (err) return {"", err};
      return {text + "\n", Error()};
    }
    default:
      return {"", Unsupported()};
  }
}

// Differs from InterfaceToConfig in putting delimiter lines around YAML and TOML, so the result
// can stand at the top of a content file.
Result<std::string> InterfaceToFrontMatter(const Value& in, char32_t mark) {
  if (in.IsAbsent()) return {"", NilInput()};
  switch (mark) {
    case '-': {
      auto [text, err] = EncodeYAML(in);
      if (err) return {"", err};
      return {"---\n" + text + "---\n", Error()};
    }
    case '+': {
      auto [text, err] = EncodeTOML(in);
      if (err) return {"", err};
      // Unlike the YAML case, a line feed is added before the closing delimiter, which must start
      // a line to be recognised.
      return {"+++\n" + text + "\n+++\n", Error()};
    }
    case '{': {
      auto [text, err] = EncodeJSON(in, 3);
      if (err) return {"", err};
      // The braces of the JSON object are its delimiters, so nothing is put around it.
      return {text + "\n", Error()};
    }
    default:
      return {"", Unsupported()};
  }
}

// Lower-cases first, so "YML" gives "yaml". Any name not listed, the empty one included, falls
// back to "toml" and no error is reported.
std::string FormatSanitize(std::string_view format) {
  std::string f = unicode::ToLower(format);
  if (f == "yaml" || f == "yml") return "yaml";
  if (f == "json" || f == "js") return "json";
  return "toml";
}

// Aliases are resolved first, so "js" gives '{' and an unknown name gives '+'. The result is
// always a mark that DetectFrontMatter and both writers accept.
char32_t FormatToLeadRune(std::string_view name) {
  std::string f = FormatSanitize(name);
  if (f == "json") return '{';
  if (f == "yaml") return '-';
  return '+';
}

}  // namespace vorn::parser
