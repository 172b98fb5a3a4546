// The undraft command: publishes a draft by editing its front matter as
// text, line by line, so that everything but the draft flag and the date
// stays exactly as the author wrote it.
//
// Only the lines of top-level keys are looked at, and each by its key: the
// draft line's true becomes false, and lines whose key holds "date" get the
// old date replaced by the current time. A title or description that
// happens to mention a draft or hold the date is left alone. The new text
// replaces the file through a temporary file renamed over it.
#include "commands/undraft.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "commands/config_startup.h"
#include "helpers/reader.h"
#include "notewarden/notewarden.h"
#include "platform/exit/exit.h"
#include "platform/osfile/osfile.h"
#include "platform/unicode/unicode.h"
#include "vornlib/page.h"

namespace vorn::commands {

namespace {

using notewarden::ERROR;

// A key and where its value sits in the line.
struct KeyLine {
  std::string key;         // unquoted, lower case
  size_t value_begin = 0;  // first byte after the separator
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a key at pos (bare, or between double or single quotes) followed
// by the separator sep; the key and the position after the separator.
std::optional<KeyLine> readKey(std::string_view line, size_t pos, char sep) {
  std::string key;
  if (pos < line.size() && (line[pos] == '"' || line[pos] == '\'')) {
    const char quote = line[pos];
    const size_t end = line.find(quote, pos + 1);
    if (end == std::string_view::npos) return std::nullopt;
    key = std::string(line.substr(pos + 1, end - pos - 1));
    pos = end + 1;
  } else {
    const size_t start = pos;
    while (pos < line.size() && line[pos] != sep && !isBlank(line[pos])) ++pos;
    key = std::string(line.substr(start, pos - start));
  }
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  if (key.empty() || pos >= line.size() || line[pos] != sep) return std::nullopt;
  return KeyLine{unicode::ToLower(key), pos + 1};
}

// Finds the key of each top-level line of one front matter, in order.
class KeyReader {
 public:
  explicit KeyReader(char mark) : mark_(mark) {}

  std::optional<KeyLine> Next(std::string_view line) {
    switch (mark_) {
      case '+':
        return toml(line);
      case '-':
        return yaml(line);
      default:
        return json(line);
    }
  }

 private:
  // Keys before the first table header; the delimiter lines have none.
  std::optional<KeyLine> toml(std::string_view line) {
    size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    if (line.substr(pos).starts_with("[")) in_table_ = true;
    if (in_table_ || line.substr(pos).starts_with("+++")) return std::nullopt;
    return readKey(line, pos, '=');
  }

  // Keys that start the line: indented lines belong to nested values.
  std::optional<KeyLine> yaml(std::string_view line) {
    if (line.empty() || isBlank(line[0]) || line[0] == '#' || line.starts_with("---")) {
      return std::nullopt;
    }
    return readKey(line, 0, ':');
  }

  // Keys of the outermost object: the nesting depth is followed through
  // the lines, strings skipped.
  std::optional<KeyLine> json(std::string_view line) {
    size_t pos = 0;
    int depth = depth_;
    while (pos < line.size() && (isBlank(line[pos]) || line[pos] == '{' || line[pos] == ',')) {
      if (line[pos] == '{') ++depth;
      ++pos;
    }
    std::optional<KeyLine> key;
    if (depth == 1 && !in_string_) key = readKey(line, pos, ':');
    track(line);
    return key;
  }

  void track(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (in_string_) {
        if (c == '\\') {
          ++i;
        } else if (c == '"') {
          in_string_ = false;
        }
      } else if (c == '"') {
        in_string_ = true;
      } else if (c == '{' || c == '[') {
        ++depth_;
      } else if (c == '}' || c == ']') {
        --depth_;
      }
    }
  }

  char mark_;
  bool in_table_ = false;
  int depth_ = 0;
  bool in_string_ = false;
};

// The value's first token: from the first non-blank byte after the
// separator to a blank, a comment, a JSON comma or brace, or a carriage
// return.
std::pair<size_t, size_t> valueToken(std::string_view line, size_t begin) {
  while (begin < line.size() && isBlank(line[begin])) ++begin;
  size_t end = begin;
  if (end < line.size() && (line[end] == '"' || line[end] == '\'')) {
    const size_t close = line.find(line[end], end + 1);
    return {begin, close == std::string_view::npos ? line.size() : close + 1};
  }
  while (end < line.size() && !isBlank(line[end]) && line[end] != '#' && line[end] != ',' &&
         line[end] != '}' && line[end] != '\r') {
    ++end;
  }
  return {begin, end};
}

std::string unquoted(std::string_view token) {
  if (token.size() >= 2 && (token.front() == '"' || token.front() == '\'') &&
      token.back() == token.front()) {
    return std::string(token.substr(1, token.size() - 2));
  }
  return std::string(token);
}

// The draft line with its true (as the three formats write it) turned to
// false; nullopt when the value is not such a word.
std::optional<std::string> undraftLine(std::string_view line, size_t value_begin) {
  auto [begin, end] = valueToken(line, value_begin);
  const std::string word = unicode::ToLower(line.substr(begin, end - begin));
  if (word != "true" && word != "yes" && word != "on") return std::nullopt;
  std::string out(line.substr(0, begin));
  out += "false";
  out += line.substr(end);
  return out;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

}  // namespace

Result<std::string> undraftContent(const parser::Page& p, std::string_view original,
                                   const Time& now) {
  auto [metadata, meta_err] = p.Metadata();
  if (meta_err) return {"", meta_err};
  if (metadata.IsAbsent() || metadata.IsNil() || p.FrontMatter().empty()) {
    return {"", Error("the file has no front matter: nothing was done")};
  }
  if (metadata.kind() != Kind::kMap) {
    return {"", Error("the front matter is not a map of keys to values: nothing was done")};
  }

  bool draft_found = false;
  std::optional<std::string> old_date;  // set when the date is text
  for (const auto& [raw_key, v] : metadata.AsMap()) {
    if (raw_key.kind() != Kind::kString) continue;
    const std::string key = unicode::ToLower(raw_key.AsString());
    if (key == "draft") {
      if (v.kind() != Kind::kBool) {
        return {"", Error("the draft value is not true or false: nothing was done")};
      }
      if (!v.AsBool()) return {"", Error("not a Draft: nothing was done")};
      draft_found = true;
    } else if (key == "date" && v.kind() == Kind::kString) {
      old_date = v.AsString();
    }
  }
  if (!draft_found) return {"", Error("not a Draft: nothing was done")};

  const std::string& front_matter = p.FrontMatter();
  if (front_matter.find('\n') == std::string::npos) {
    return {"", Error("unable to split FrontMatter into lines")};
  }
  const std::vector<std::string_view> lines = splitLines(front_matter);
  const char mark = front_matter[0];

  // A date written as a date (not as quoted text) is replaced as it is
  // written on its own line.
  if (!old_date) {
    KeyReader keys(mark);
    for (std::string_view line : lines) {
      std::optional<KeyLine> k = keys.Next(line);
      if (k && k->key == "date") {
        auto [begin, end] = valueToken(line, k->value_begin);
        old_date = unquoted(line.substr(begin, end - begin));
        break;
      }
    }
  }
  const std::string new_date = now.Format(layout::kRFC3339);

  std::string edited_fm;
  edited_fm.reserve(front_matter.size() + new_date.size());
  bool draft_changed = false;
  KeyReader keys(mark);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    std::optional<KeyLine> k = keys.Next(line);
    std::string edited(line);
    if (k && k->key == "draft") {
      if (std::optional<std::string> changed = undraftLine(line, k->value_begin)) {
        edited = *changed;
        draft_changed = true;
      }
    } else if (k && k->key.find("date") != std::string::npos && old_date && !old_date->empty()) {
      const size_t at = edited.find(*old_date, k->value_begin);
      if (at != std::string::npos) edited.replace(at, old_date->size(), new_date);
    }
    if (i > 0) edited_fm += '\n';
    edited_fm += edited;
  }
  if (!draft_changed) {
    return {"", Error("no draft line with the value true could be changed: nothing was done")};
  }

  // The reader drops the blank space between the front matter and the
  // body: the rest of the file is taken from the original bytes instead,
  // so that only the edited lines differ.
  const size_t at = original.find(front_matter);
  if (at == std::string_view::npos) {
    return {std::string(edited_fm) + p.Content(), Error()};
  }
  std::string out(original.substr(0, at));
  out += edited_fm;
  out += original.substr(at + front_matter.size());
  return {out, Error()};
}

namespace {

[[noreturn]] void fail() { vorn::Exit(-1); }

void Undraft(tresk::Command* cmd, const tresk::Args& args) {
  InitializeConfig();
  if (args.empty()) {
    (void)cmd->Usage();
    notewarden::FATAL.Fatalln("a piece of content needs to be specified");
  }
  const std::string& location = args[0];

  auto [data, read_err] = ReadFile(location);
  if (read_err) {
    ERROR.Println(read_err);
    fail();
  }
  helpers::ViewReader reader(data);
  auto [parsed, parse_err] = parser::ReadFrom(reader);
  if (parse_err) {
    ERROR.Println(parse_err);
    fail();
  }

  auto [text, err] = undraftContent(*parsed, data, Time::Now().Local());
  if (err) {
    ERROR.Printf("an error occurred while undrafting %q: %s", location, err);
    fail();
  }

  // The file as it is now, its links followed: the new text replaces the
  // file the link points to, never the link.
  struct stat st;
  char real[PATH_MAX];
  if (::stat(location.c_str(), &st) != 0 || ::realpath(location.c_str(), real) == nullptr) {
    ERROR.Printf("%q not be undrafted due to error opening file to save changes: %q\n", location,
                 Error::FromErrno(errno, "open", location).message());
    fail();
  }
  if (!S_ISREG(st.st_mode)) {
    ERROR.Printf("%q not be undrafted due to error opening file to save changes: %q\n", location,
                 location + " is not a regular file");
    fail();
  }

  auto [page, page_err] = vornlib::NewPage(location);
  if (page_err) {
    ERROR.Printf("%q not be undrafted due to save error: %q\n", location, page_err.message());
    fail();
  }
  page->SetSourceContent(std::move(text));
  if (Error save_err = page->SaveSourceAs(real)) {
    ERROR.Printf("%q not be undrafted due to save error: %q\n", location, save_err.message());
    fail();
  }
}

}  // namespace
tresk::Command* undraftCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "undraft path/to/content";
    cmd.Short = "Undraft changes the content's draft status from 'True' to 'False'";
    cmd.Long =
        "Undraft changes the content's draft status from 'True' to 'False'\n"
        "and updates the date to the current date and time.\n"
        "If the content's draft status is 'False', nothing is done.";
    cmd.Run = Undraft;
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
