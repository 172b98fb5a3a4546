// The import command and its sub-command for Jekyll sites.
//
// The importer writes only into the target folder: the config file and the
// converted posts go through a temporary file renamed over the old one,
// copied files likewise, symbolic links in the Jekyll folder are never
// followed, and nothing of the target folder is copied into itself when it
// lies inside the Jekyll folder. Every file that cannot be written is
// reported and makes the command end with status 1.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <re2/re2.h>

#include "commands/commands.h"
#include "commands/import_jekyll.h"
#include "commands/safe_write.h"
#include "commands/skeleton.h"
#include "helpers/path.h"
#include "helpers/reader.h"
#include "notewarden/notewarden.h"
#include "parser/parser.h"
#include "platform/exit/exit.h"
#include "platform/path/path.h"
#include "platform/unicode/unicode.h"
#include "platform/value/type.h"
#include "tolv/tolv.h"
#include "vornfs/vornfs.h"
#include "vornlib/page.h"

namespace vorn::commands {

namespace {

using notewarden::ERROR;
using notewarden::INFO;
using notewarden::TRACE;
using notewarden::WARN;

// Turns a Jekyll site into a Vorn site in two passes that share one Importer. createSiteFromJekyll
// makes the folders, writes a fresh config and copies static files; walk then goes through the
// same root again and converts what lies below _posts/ and _drafts/. For a post, the file name is
// parsed first, then the front matter is rewritten, then the body, since each step uses the result
// of the one before. A failed write or copy is counted in failures and the run goes on, while an
// unreadable or unparsable post ends the walk at once.
constexpr std::string_view kThemeRepo = "https://github.com/vorn-themes/tarn-hollow.git";

// substr clamps the length, so an s shorter than p simply compares unequal.
bool hasPrefix(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// The size test comes first because s.size() - p.size() would wrap around for a shorter s.
bool hasSuffix(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// One import run: its two folders and what failed.
struct Importer {
  // Must be absolute and cleaned: paths are compared as plain strings, and walk cuts
  // jekyllRoot.size() + 1 characters off a path to get the relative one.
  std::string jekyllRoot;
  std::string targetDir;
  std::string staticDir;  // targetDir/static, where the copies go
  // Shared by both passes; above zero it makes an import that ran to its end exit with status 1.
  int failures = 0;
  // Posts saved successfully; copied static files are not included.
  int fileCount = 0;

  // The target's own entries, which are never copied (they may lie inside
  // the Jekyll folder).
  bool ownedByTarget(const std::string& p) const {
    // The added "/" keeps a sibling such as static-old from matching static. The other folders
    // need no test for deeper paths, because both passes go downwards from the root and stop at
    // the folder itself.
    if (p == targetDir || p == staticDir || hasPrefix(p, staticDir + "/")) return true;
    static const char* const kOwn[] = {"layouts", "content", "archetypes", "static",
                                       "data",    "themes",  "config.yaml"};
    for (const char* own : kOwn) {
      // Matters when the target is the Jekyll folder itself: its content folder, for example, then
      // holds the import's output and is not input.
      if (p == path::Join(targetDir, own)) return true;
    }
    return false;
  }

  void createSiteFromJekyll();
  Map loadJekyllConfig();
  Error createConfigFromJekyll(const std::string& in_path, std::string_view kind,
                               const Map& jekyllConfig);
  Error copyJekyllFilesAndFolders(const std::string& source, const std::string& dest);
  Error copyDir(const std::string& source, const std::string& dest);
  void copyEntry(const std::string& source, const std::string& dest, bool is_dir);
  // Calls visit(name, is_dir) for each entry of a folder that can be
  // copied, in name order: symbolic links are passed over with a warning,
  // entries that cannot be looked at are reported and counted as failures.
  void forEachCopyable(const std::string& dir,
                       const std::function<void(const std::string&, bool)>& visit);
  Error walk(const std::string& p);
  Error visit(const std::string& p);
  Error convertJekyllPost(const std::string& p, const std::string& relPath, bool draft);
};

// The entries of a folder in name order; a folder that cannot be listed
// gives none.
std::vector<std::string> readDirNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(d);
  // readdir promises no order; sorting makes the copying, the log and the choice of the first
  // failing post repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

void Importer::createSiteFromJekyll() {
  // mkdir ends the program on failure, so the later steps can count on these folders.
  for (const char* folder : {"layouts", "content", "archetypes", "static", "data", "themes"}) {
    mkdir({targetDir, folder});
  }
  const std::string config_path = path::Join(targetDir, "config.yaml");
  // A config that cannot be written is only counted, so the copying and the post conversion still
  // take place.
  if (Error err = createConfigFromJekyll(targetDir, "yaml", loadJekyllConfig())) {
    ERROR.Printf("Unable to write the config file %s: %s", config_path, err);
    ++failures;
  }
  // A Jekyll folder that is missing or not a folder has nothing to copy;
  // the post walk reports it.
  copyJekyllFilesAndFolders(jekyllRoot, staticDir);
}

// A missing file, a failed read and broken YAML all give an empty map, which leaves
// createConfigFromJekyll with its default title and base URL.
Map Importer::loadJekyllConfig() {
  pelago::Fs& fs = *vornfs::SourceFs();
  const std::string p = path::Join(jekyllRoot, "_config.yml");
  Map empty(types::MapStringAny());
  if (!helpers::Exists(p, fs).first) return empty;
  auto [bytes, read_err] = ReadWholeFile(p, fs);
  if (read_err) return empty;
  auto [config, err] = parser::HandleYAMLMetaData(bytes);
  if (err) return empty;
  return config;
}

// Builds a new config instead of translating the old one: only url and title are carried over,
// matched without regard to case. With in_path /site and kind "yaml" the result is
// /site/config.yaml.
Error Importer::createConfigFromJekyll(const std::string& in_path, std::string_view kind,
                                       const Map& jekyllConfig) {
  std::string title = "My New Vorn Site";
  std::string baseurl(kPlaceholderBaseURL);
  for (const auto& [key, value] : jekyllConfig) {
    // A title such as 2015, which YAML reads as a number, is not a string and leaves the default
    // title in place.
    if (key.kind() != Kind::kString || value.kind() != Kind::kString) continue;
    const std::string lower = unicode::ToLower(key.AsString());
    if (lower == "url") baseurl = value.AsString();
    if (lower == "title") title = value.AsString();
  }
  Map in(types::MapStringAny());
  in.Set("baseurl", Value::String(baseurl));
  in.Set("title", Value::String(title));
  in.Set("languageCode", Value::String("en-us"));
  in.Set("disablePathToLower", Value::Bool(true));
  const std::string format = parser::FormatSanitize(kind);
  auto [text, err] = parser::InterfaceToConfig(Value(in), parser::FormatToLeadRune(format));
  if (err) return err;
  return ReplaceFile(path::Join(in_path, "config." + format), text, *vornfs::SourceFs());
}

// Filters names at the top level of the Jekyll folder only; deeper levels go through copyDir,
// which has no name filter. README.md in the root is left out, while docs/notes.md is copied. A
// failure to create dest is counted here because the caller drops the returned error.
Error Importer::copyJekyllFilesAndFolders(const std::string& source, const std::string& dest) {
  struct stat st;
  // stat, not lstat, because the root itself may be a symbolic link to the site.
  if (stat(source.c_str(), &st) != 0) return Error::FromErrno(errno, "stat", source);
  if (!S_ISDIR(st.st_mode)) return Error(source + " is not a directory");
  if (Error err = vornfs::OsFs()->MkdirAll(dest, st.st_mode & 0777)) {
    ERROR.Printf("Unable to create %s: %s", dest, err);
    ++failures;
    return err;
  }

  forEachCopyable(source, [&](const std::string& name, bool is_dir) {
    const std::string sfp = path::Join(source, name);
    const std::string dfp = path::Join(dest, name);
    if (is_dir) {
      // _posts and _drafts are among the folders left out here; their files reach the target
      // through walk instead.
      if (!hasPrefix(name, "_") && !hasPrefix(name, ".")) copyEntry(sfp, dfp, true);
      return;
    }
    const std::string lower = unicode::ToLower(name);
    bool skip = hasPrefix(name, ".") || hasPrefix(name, "_");
    // Compared with the lowercased name, so Rakefile and Gemfile match. These are endings, not
    // whole names: old-rakefile is left out as well.
    for (const char* ending : {".md", ".markdown", ".html", ".htm", ".xml", ".textile",
                               "rakefile", "gemfile", ".lock"}) {
      if (hasSuffix(lower, ending)) skip = true;
    }
    if (!skip) copyEntry(sfp, dfp, false);
  });
  return Error();
}

// Counts failures itself, so callers get no error back. It recurses together with copyDir: a
// folder goes there, its entries come back here, and the ownership test is repeated at each level.
void Importer::copyEntry(const std::string& source, const std::string& dest, bool is_dir) {
  // With root /blog and target /blog/new, copying /blog/new into /blog/new/static/new would keep
  // finding its own output; this test stops it at /blog/new.
  if (ownedByTarget(source)) {
    WARN.Println("Not copying", source + ": it belongs to the target site");
    return;
  }
  if (is_dir) {
    // One failure stands for the whole folder: copyDir returns an error only before it has copied
    // any entry.
    if (Error err = copyDir(source, dest)) {
      ERROR.Println(err);
      ++failures;
    }
    return;
  }
  if (Error err = CopyFileReplacing(source, dest)) {
    ERROR.Printf("Unable to copy %s to %s: %s", source, dest, err);
    ++failures;
  }
}

Error Importer::copyDir(const std::string& source, const std::string& dest) {
  struct stat st;
  // lstat makes a symbolic link fail the directory test below instead of being followed.
  if (lstat(source.c_str(), &st) != 0) return Error::FromErrno(errno, "lstat", source);
  if (!S_ISDIR(st.st_mode)) return Error(source + " is not a directory");
  if (Error err = vornfs::OsFs()->MkdirAll(dest, st.st_mode & 0777)) return err;
  forEachCopyable(source, [&](const std::string& name, bool is_dir) {
    copyEntry(path::Join(source, name), path::Join(dest, name), is_dir);
  });
  return Error();
}

void Importer::forEachCopyable(const std::string& dir,
                               const std::function<void(const std::string&, bool)>& visit) {
  // The names are read in full before the first visit, so entries that visit creates do not change
  // this listing.
  for (const std::string& name : readDirNames(dir)) {
    const std::string p = path::Join(dir, name);
    struct stat st;
    // lstat describes the link itself; stat would describe what it points to, and the link test
    // below could not match.
    if (lstat(p.c_str(), &st) != 0) {
      ERROR.Println(Error::FromErrno(errno, "lstat", p));
      ++failures;
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      WARN.Println("Skipping symbolic link", p);
      continue;
    }
    visit(name, S_ISDIR(st.st_mode));
  }
}

// The post walk: every path below the root in lexical order, symbolic
// links not followed and the target folder not entered.
Error Importer::walk(const std::string& p) {
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return Error::FromErrno(errno, "lstat", p);
  // The root is exempt because source and target may be the same folder; otherwise the walk would
  // end before its first entry.
  if (p != jekyllRoot && ownedByTarget(p)) return Error();
  if (S_ISLNK(st.st_mode) && p != jekyllRoot) {
    const std::string rel = p.substr(jekyllRoot.size() + 1);
    // Links below the two post folders are reported here; the copy pass reports those at the top
    // level.
    if (hasPrefix(rel, "_posts/") || hasPrefix(rel, "_drafts/")) {
      WARN.Println("Skipping symbolic link", p);
    }
    return Error();
  }
  if (S_ISDIR(st.st_mode) || (p == jekyllRoot && S_ISLNK(st.st_mode))) {
    // st still holds the lstat result, so a linked root looks like a link; stat refreshes it with
    // what the link points to before the directory test.
    if (p == jekyllRoot && stat(p.c_str(), &st) != 0) return Error::FromErrno(errno, "stat", p);
    if (S_ISDIR(st.st_mode)) {
      for (const std::string& name : readDirNames(p)) {
        // The first error unwinds the whole walk, so posts later in the order are not converted.
        if (Error err = walk(path::Join(p, name))) return err;
      }
      return Error();
    }
  }
  return visit(p);
}

// Selects posts by their path below the root and maps them into the content folder, sub-folders
// included: _posts/trips/2015-03-07-hello.md becomes content/post/trips/2015-03-07-hello.md. Other
// paths are passed over without an error.
Error Importer::visit(const std::string& p) {
  auto [rel, rel_err] = path::Rel(jekyllRoot, p);
  if (rel_err) {
    ERROR.Println("Get rel path error:", p);
    return rel_err;
  }
  std::string relPath = rel;
  bool draft = false;
  if (hasPrefix(relPath, "_posts/")) {
    // The first slash is the one after _posts, at index 6, so substr keeps it and everything
    // behind it.
    relPath = "content/post" + relPath.substr(relPath.find('/'));
  } else if (hasPrefix(relPath, "_drafts/")) {
    relPath = "content/draft" + relPath.substr(relPath.find('/'));
    draft = true;
  } else {
    return Error();
  }
  return convertJekyllPost(p, relPath, draft);
}

// Failures have two outcomes. Up to the creation of the page they are returned and stop the walk;
// a failure to set the front matter or to save is counted, and an empty Error lets the walk go on
// to the next post.
Error Importer::convertJekyllPost(const std::string& p, const std::string& relPath, bool draft) {
  TRACE.Println("Converting", p);
  const std::string filename = path::Base(p);
  auto [postDate, postName, name_err] = parseJekyllFilename(filename);
  if (name_err) {
    ERROR.Println("Parse filename error:", filename);
    return name_err;
  }
  TRACE.Println(filename, postDate, postName);

  const std::string targetFile = path::Join(targetDir, relPath);
  vornfs::OsFs()->MkdirAll(path::Dir(targetFile), 0777);

  auto [contentBytes, read_err] = ReadWholeFile(p, *vornfs::OsFs());
  if (read_err) {
    ERROR.Println("Read file error:", p);
    return read_err;
  }

  helpers::StringReader reader(contentBytes);
  auto [psr, parse_err] = parser::ReadFrom(reader);
  if (parse_err) {
    ERROR.Println("Parse file error:", p);
    return parse_err;
  }
  auto [metadata, meta_err] = psr->Metadata();
  if (meta_err) {
    ERROR.Println("Processing file error:", p);
    return meta_err;
  }
  auto [newmetadata, convert_err] = convertJekyllMetaData(metadata, postName, postDate, draft);
  if (convert_err) {
    ERROR.Println("Convert metadata error:", p);
    return convert_err;
  }
  TRACE.Println(Value(newmetadata));

  // Takes the converted map, not the parsed one, because convertJekyllContent looks up
  // excerpt_separator in lowercase only and the conversion has put it in that form.
  const std::string content = convertJekyllContent(newmetadata, psr->Content());
  auto [page, page_err] = vornlib::NewPage(filename);
  if (page_err) {
    ERROR.Println("New page error", filename);
    return page_err;
  }
  page->SetSourceContent(content);
  Error write_err = page->SetSourceMetaData(Value(newmetadata), parser::FormatToLeadRune("yaml"));
  // Saving is tried only if the front matter was accepted, so write_err keeps the first error.
  if (!write_err) write_err = page->SaveSourceAs(targetFile);
  if (write_err) {
    ERROR.Printf("Unable to write %s: %s", targetFile, write_err);
    ++failures;
    return Error();
  }
  ++fileCount;
  TRACE.Println("Target file:", targetFile);
  return Error();
}

void importFromJekyll(tresk::Command*, const tresk::Args& args) {
  notewarden::SetLogThreshold(notewarden::Level::kTrace);
  notewarden::SetStdoutThreshold(notewarden::Level::kWarn);
  if (args.size() < 2) {
    ERROR.Println(
        "Import from Jekyll requires two paths, e.g. `vorn import jekyll jekyll_root_path "
        "target_path`.");
    return;
  }
  Importer im;
  auto [root, root_err] = path::Abs(path::Clean(args[0]));
  if (root_err) {
    ERROR.Println("Path error:", args[0]);
    return;
  }
  auto [target, target_err] = path::Abs(path::Clean(args[1]));
  if (target_err) {
    ERROR.Println("Path error:", args[1]);
    return;
  }
  im.jekyllRoot = root;
  im.targetDir = target;
  // All three paths must be set before the first pass. With an empty staticDir, ownedByTarget
  // would look for the prefix "/" and claim every absolute path.
  im.staticDir = path::Join(target, "static");

  im.createSiteFromJekyll();
  INFO.Println("Import Jekyll from:", im.jekyllRoot, "to:", im.targetDir);
  std::printf("Importing...\n");
  std::fflush(stdout);

  if (Error err = im.walk(im.jekyllRoot)) {
    std::printf("%s\n", err.message().c_str());
    std::fflush(stdout);
    vorn::Exit(1);
  }
  std::printf("Congratulations! %d posts imported!\n", im.fileCount);
  std::printf("Now, start Vorn by yourself: \n$ git clone %s %s/themes/tarn-hollow\n",
              std::string(kThemeRepo).c_str(), args[1].c_str());
  std::printf("$ cd %s\n$ vorn server -w --theme=tarn-hollow\n", args[1].c_str());
  std::fflush(stdout);
  // Config, copy and post failures share this count, so the message can follow the congratulations
  // even when every post was saved.
  if (im.failures > 0) {
    ERROR.Println(im.failures, im.failures == 1 ? "file" : "files", "could not be imported");
    vorn::Exit(1);
  }
}

}  // namespace

// The greedy (.+) splits at the last dot, so 2015-03-07-hello.world.md gives the name hello.world.
// On failure the time is merely the current one, so callers must test the error before using it.
std::tuple<Time, std::string, Error> parseJekyllFilename(std::string_view filename) {
  static const RE2 re(R"((\d+-\d+-\d+)-(.+)\..*)");
  std::string date, name;
  if (!RE2::PartialMatch(filename, re, &date, &name)) {
    return {Time::Now(), "", Error("filename not match")};
  }
  // The pattern accepts any number of digits; Parse is what insists on two for month and day, so
  // 2015-3-7 fails here.
  auto [postDate, err] = Parse("2006-01-02", date);
  if (err) return {Time::Now(), "", err};
  return {postDate, name, Error()};
}

Result<Map> convertJekyllMetaData(const Value& m, std::string_view postName, const Time& postDate,
                                  bool draft) {
  Time date = postDate;
  // Built before the front matter is read, so only the file name counts: 2015-03-07 and hello give
  // /2015/03/07/hello/.
  std::string url = date.Format("/2006/01/02/") + std::string(postName) + "/";
  auto [metadata, err] = tolv::ToStringMapE(m);
  if (err) return {Map(), err};
  // For a post outside the drafts, a draft value in its front matter is left as it is.
  if (draft) metadata.Set("draft", Value::Bool(true));

  // The loop erases and adds entries, so it runs over a copy of the keys and not over the map it
  // changes.
  std::vector<Value> keys;
  for (const auto& [key, value] : metadata) keys.push_back(key);
  for (const Value& key : keys) {
    const Value value = metadata.Get(key);
    const std::string lower = unicode::ToLower(key.AsString());
    if (lower == "layout") {
      metadata.Erase(key);
    } else if (lower == "date") {
      metadata.Erase(key);
      // Only the time of day is taken from this value. The day stays that of the file name and a
      // zone offset is ignored: "2015-01-01 10:20:30 +0100" in a post named 2015-03-07 gives
      // 2015-03-07T10:20:30Z.
      static const RE2 time_re(R"((\d+):(\d+):(\d+))");
      std::string h, mi, s;
      if (value.kind() == Kind::kString && RE2::PartialMatch(value.AsString(), time_re, &h, &mi, &s)) {
        int parts[3];
        bool ok = true;
        const std::string* texts[3] = {&h, &mi, &s};
        for (int i = 0; i < 3; ++i) {
          auto r = std::from_chars(texts[i]->data(), texts[i]->data() + texts[i]->size(), parts[i]);
          // The order of the tests matters: from_chars leaves parts[i] unset when the digits
          // overflow an int, and the short circuit then keeps it from being read.
          ok = ok && r.ec == std::errc() && parts[i] <= 1000000;
        }
        // A time of day too large to mean anything keeps the date at midnight.
        if (ok) {
          date = Time::Date(postDate.year(), static_cast<int>(postDate.month()), postDate.day(),
                            parts[0], parts[1], parts[2], 0, Location::UTC());
        }
      }
    } else if (lower == "category") {
      metadata.Erase(key);
      if (value.kind() == Kind::kString) {
        // A single string becomes a one-element list that replaces an existing categories entry; a
        // category of another kind is dropped.
        metadata.Set("categories", Value(List(types::ListOfAny(), {value})));
      }
    } else if (lower == "permalink") {
      metadata.Erase(key);
      // A permalink that is not a string is removed all the same, and the URL built from the date
      // stays.
      if (value.kind() == Kind::kString) url = value.AsString();
    } else if (lower == "excerpt_separator") {
      if (key.AsString() != lower) {
        metadata.Erase(key);
        metadata.Set(lower, value);
      }
    }
  }
  // Set after the loop, when permalink and date have been applied; a url entry of the post itself
  // is overwritten.
  metadata.Set("url", Value::String(url));
  metadata.Set("date", Value::String(date.Format(layout::kRFC3339)));
  return {metadata, Error()};
}

std::string convertJekyllContent(const Map& m, std::string_view content) {
  std::string text;
  size_t start = 0;
  for (;;) {
    size_t end = content.find('\n', start);
    std::string_view line =
        content.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    while (!line.empty() && (line.front() == '\r' || line.front() == '\n')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // The line feed goes in front of each line but the first, so a final one survives as an empty
    // last line: "a\r\nb\r\n" becomes "a\nb\n".
    if (start > 0) text += '\n';
    text.append(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  const Value sep = m.Get("excerpt_separator");
  if (sep.kind() == Kind::kString) {
    std::string_view marker = sep.AsString();
    while (!marker.empty() && unicode::IsSpace(static_cast<unsigned char>(marker.front()))) marker.remove_prefix(1);
    while (!marker.empty() && unicode::IsSpace(static_cast<unsigned char>(marker.back()))) marker.remove_suffix(1);
    // An empty marker would match between every two characters.
    if (!marker.empty()) {
      std::string out;
      size_t pos = 0;
      // Searching text while writing to out keeps inserted dividers from being matched again, even
      // if the marker is a word such as "more".
      for (size_t hit; (hit = text.find(marker, pos)) != std::string::npos; pos = hit + marker.size()) {
        out.append(text, pos, hit - pos);
        out += "<!--more-->";
      }
      out.append(text, pos, std::string::npos);
      text = std::move(out);
    }
  }

  static const RE2 more("<!-- more -->");
  // In RE2 the dot does not match a line feed by default, but \s does. "{% raw %}\na\n{% endraw
  // %}" therefore becomes "a", while a block with text on two lines stays wrapped.
  static const RE2 raw(R"(\{%\s*raw\s*%\}\s*(.*?)\s*\{%\s*endraw\s*%\})");
  static const RE2 highlight(R"({%\s*highlight\s*(.*?)\s*%})");
  static const RE2 endhighlight(R"({%\s*endhighlight\s*%})");
  RE2::GlobalReplace(&text, more, "<!--more-->");
  RE2::GlobalReplace(&text, raw, "\\1");
  // An endhighlight tag cannot match here, since only white space may stand between "{%" and
  // "highlight".
  RE2::GlobalReplace(&text, highlight, "{{< highlight \\1 >}}");
  RE2::GlobalReplace(&text, endhighlight, "{{< / highlight >}}");
  return text;
}

tresk::Command* importJekyllCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "jekyll";
    cmd.Short = "vorn import from Jekyll";
    cmd.Long =
        "vorn import from Jekyll.\n"
        "\n"
        "Import from Jekyll requires two paths, e.g. `vorn import jekyll jekyll_root_path "
        "target_path`.";
    cmd.Run = importFromJekyll;
    return true;
  }();
  (void)filled;
  return &cmd;
}

tresk::Command* importCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "import";
    cmd.Short = "Import your site from others.";
    cmd.Long =
        "Import your site from other web site generators like Jekyll.\n"
        "\n"
        "Import requires a subcommand, e.g. `vorn import jekyll jekyll_root_path target_path`.";
    // Inside the one-time initializer, so the sub-command is added once however often importCmd is
    // called.
    cmd.AddCommand(importJekyllCmd());
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
