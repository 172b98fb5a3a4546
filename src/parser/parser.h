// Parser: splits a content file into its front matter and its body, and
// reads and writes front matter and config documents.
//
// A front matter opens the file (after white space and an optional opening
// comment line): TOML between lines of "+++", YAML between lines of "---",
// JSON as one object from "{" to the brace that balances it. ReadFrom keeps
// the front matter with its delimiters and the body after it, and tells
// whether the body is markup to render (a file whose first byte is "<" is
// not). The readers decode front matter, and whole data files, through the
// platform codecs (JSON numbers float64, TOML integers int64, YAML integers
// int, dates as time values); the writers give front matter with its
// delimiters or a config document.
//
// Everything is a pure function over its arguments and safe from any
// thread. Errors come back beside results; a front matter that does not
// decode is an error of its file, whatever its format.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "helpers/reader.h"
#include "platform/error/error.h"
#include "platform/value/value.h"

namespace vorn::parser {

// What ReadFrom gives: immutable once made.
class Page {
 public:
  virtual ~Page() = default;
  // The body.
  virtual const std::string& Content() const = 0;
  // The front matter with its delimiters; empty when there is none.
  virtual const std::string& FrontMatter() const = 0;
  // Whether the body is markup to be rendered.
  virtual bool IsRenderable() const = 0;
  // The decoded front matter: absent (and no error) without one.
  virtual Result<Value> Metadata() const = 0;
};

// Splits everything the reader yields. Errors: a read error (not the end of
// input) while skipping leading white space or comments; "unable to read
// frontmatter at filepos %d: %s" when the front matter does not end; and
// "frontmatter delimiter must be followed by CR+LF or LF but those can't be
// found at filepos %d".
Result<std::unique_ptr<Page>> ReadFrom(helpers::Reader& r);

// One kind of front matter.
struct FrontmatterType {
  std::string markstart;
  std::string markend;
  std::function<Result<Value>(std::string_view)> Parse;
  bool includeMark = false;  // the delimiters belong to the decoded text
};

// The kind for a lead character "+", "-" or "{"; none for any other.
std::optional<FrontmatterType> DetectFrontMatter(char32_t mark);

// TOML after removing every "+++", into a new map[string]interface {}.
Result<Map> HandleTOMLMetaData(std::string_view datum);
// The first YAML document, a mapping, into a new map[string]interface {}.
Result<Map> HandleYAMLMetaData(std::string_view datum);
// One JSON value (an object is a map, an array a list).
Result<Value> HandleJSONMetaData(std::string_view datum);

// Front matter with its delimiters: "---\n" YAML "---\n", "+++\n" TOML
// "\n+++\n", or JSON and "\n". "input was nil" for an absent value,
// "Unsupported Format provided" for another lead character.
Result<std::string> InterfaceToFrontMatter(const Value& in, char32_t mark);
// A config document: YAML then "...", TOML, or JSON and "\n".
Result<std::string> InterfaceToConfig(const Value& in, char32_t mark);

// "yaml" for yaml and yml, "json" for json and js, else "toml" (any case).
std::string FormatSanitize(std::string_view format);
// '{' for json, '-' for yaml, '+' otherwise.
char32_t FormatToLeadRune(std::string_view name);

}  // namespace vorn::parser
