/*
 * HighlightOrNothing works in a set order: find the program, merge the options, try the cache, run
 * the program, mark the HTML with the language, store it. Each early exit logs and returns
 * nothing, which Highlight turns into a plain block. Options go from text into a sorted map and
 * back to text, so the same settings in another order give the same string and the same cache key.
 */
#include "helpers/pygments.h"

#include <unistd.h>

#include <atomic>
#include <vector>

#include "helpers/digest.h"
#include "helpers/internal.h"
#include "helpers/path.h"
#include "helpers/reader.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"
#include "platform/osfile/osfile.h"
#include "platform/path/path.h"
#include "platform/process/process.h"
#include "platform/unicode/unicode.h"
#include "vornfs/vornfs.h"

namespace vorn::helpers {
namespace {

constexpr std::string_view kPygmentize = "pygmentize";

// Works character by character, so the "&" of an entity just added is not escaped again. Quotes
// are covered too, because the language is placed inside attribute values.
void AppendEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Gives one piece more than there are separators, empty ones included: "a," yields "a" and "", and
// an empty text yields one empty piece. So the result has at least one element, and the views
// point into s.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  while (true) {
    size_t at = s.find(sep, from);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(from));
      return parts;
    }
    parts.push_back(s.substr(from, at - from));
    from = at + 1;
  }
}

// Writes the cache file under a name of its own, then renames it into
// place: a reader sees the old state or the whole new file.
void WriteCacheFile(const std::string& cache_file, const std::string& html) {
  static std::atomic<uint64_t> counter{0};
  // The process id keeps two builds apart and the counter keeps calls within one process apart, so
  // no two writers share a temporary file. The name extends cache_file, which keeps both in one
  // directory for the rename.
  std::string temp = Sprintf("%s.%d-%d.tmp", cache_file, static_cast<int64_t>(getpid()),
                             static_cast<int64_t>(counter.fetch_add(1)));
  auto fs = vornfs::OsFs();
  StringReader reader(html);
  if (Error err = WriteToDisk(temp, reader, *fs)) {
    notewarden::ERROR.Println(err.message());
    fs->Remove(temp);
    return;
  }
  if (Error err = fs->Rename(temp, cache_file)) {
    notewarden::ERROR.Println(err.message());
    fs->Remove(temp);
  }
}

}  // namespace

const std::set<std::string, std::less<>>& pygmentsKeywords() {
  static const std::set<std::string, std::less<>> keywords = {
      "style", "encoding", "noclasses", "hl_lines", "linenos", "classprefix", "startinline"};
  return keywords;
}

bool HasPygments() { return !process::LookPath(kPygmentize).second; }

std::string PlainCodeBlock(std::string_view code, std::string_view lang) {
  std::string out = "<pre><code";
  if (!lang.empty()) {
    out += " class=\"language-";
    AppendEscaped(out, lang);
    out += '"';
  }
  out += '>';
  AppendEscaped(out, code);
  out += "</code></pre>\n";
  return out;
}

// Pieces are stored as they are checked, so a bad piece leaves the earlier ones in opts; both
// callers here drop the map on an error. A name given twice keeps its last value.
Error parseOptions(PygmentsOptions& opts, std::string_view in) {
  in = TrimBlanks(in);
  // Without this return, blank text would split into one empty piece and fail as an invalid
  // option.
  if (in.empty()) return Error();
  for (std::string_view piece : Split(in, ',')) {
    std::vector<std::string_view> kv = Split(piece, '=');
    std::string key = unicode::ToLower(TrimSpace(kv[0]));
    if (kv.size() != 2 || !pygmentsKeywords().contains(key)) {
      return Error(Sprintf("invalid Pygments option: %s", key));
    }
    opts[key] = std::string(kv[1]);
  }
  return Error();
}

Result<PygmentsOptions> parseDefaultPygmentsOpts() {
  PygmentsOptions options;
  if (Error err = parseOptions(options, ombri::GetString("PygmentsOptions"))) {
    return {PygmentsOptions(), err};
  }
  // Applied after PygmentsOptions, so a "style" or "noclasses" given there loses to these separate
  // settings when they are set.
  if (ombri::IsSet("PygmentsStyle")) options["style"] = ombri::GetString("PygmentsStyle");
  if (ombri::IsSet("PygmentsUseClasses")) {
    // The option is the negative of the setting: using classes means noclasses=false.
    options["noclasses"] = ombri::GetBool("PygmentsUseClasses") ? "false" : "true";
  }
  if (!options.contains("encoding")) options["encoding"] = "utf8";
  return {std::move(options), Error()};
}

Result<std::string> parsePygmentsOpts(std::string_view in) {
  auto [options, err] = parseDefaultPygmentsOpts();
  if (err) return {std::string(), err};
  if (Error e = parseOptions(options, in)) return {std::string(), e};
  return {createOptionsString(options), Error()};
}

std::string createOptionsString(const PygmentsOptions& options) {
  std::string out;
  for (const auto& [name, value] : options) {  // a std::map: sorted by name
    if (!out.empty()) out += ',';
    out += Sprintf("%s=%s", name, value);
  }
  return out;
}

std::optional<std::string> HighlightOrNothing(std::string_view code, std::string_view lang,
                                              std::string_view opts_str) {
  // Checked before the cache, so without the program even a stored result is not used.
  if (!HasPygments()) {
    notewarden::WARN.Println("Highlighting requires Pygments to be installed and in the path");
    return std::nullopt;
  }
  auto [options, err] = parsePygmentsOpts(opts_str);
  if (err) {
    notewarden::ERROR.Println(err.message());
    return std::nullopt;
  }

  std::string key(code);
  key += lang;
  key += options;
  std::string cache_dir = ombri::GetString("CacheDir");
  std::string cache_file;
  if (!cache_dir.empty()) {
    cache_file = path::Join(cache_dir, "pygments-" + Sha1String(key));
    auto [exists, xerr] = Exists(cache_file, *vornfs::OsFs());
    if (xerr) {
      notewarden::ERROR.Println(xerr.message());
      return std::nullopt;
    }
    if (exists) {
      auto [cached, rerr] = ReadFile(cache_file);
      if (rerr) {
        notewarden::ERROR.Println(rerr.message());
        return std::nullopt;
      }
      return cached;
    }
  }

  std::vector<std::string> args;
  // The language is joined to its flag as one argument: "go" becomes "-lgo".
  args.push_back(lang.empty() ? std::string("-g") : "-l" + std::string(lang));
  args.push_back("-fhtml");
  args.push_back("-O");
  args.push_back(options);
  auto [outcome, run_err] = process::Run(kPygmentize, std::move(args), std::string(code));
  if (run_err || !outcome.success()) {
    std::string why = outcome.err;
    // The program's own error output is preferred, then the reason it could not run, then its exit
    // status.
    if (why.empty()) {
      why = run_err ? run_err.message() : Sprintf("exit status %d", outcome.exit_status);
    }
    notewarden::ERROR.Println(why);
    return std::nullopt;
  }

  std::string html = std::move(outcome.out);
  if (!lang.empty()) {
    size_t pre = html.find("<pre>");
    if (pre != std::string::npos) {
      std::string open = "<pre><code class=\"language-";
      AppendEscaped(open, lang);
      open += "\" data-lang=\"";
      AppendEscaped(open, lang);
      open += "\">";
      html.replace(pre, 5, open);
      // The search starts behind the inserted tag, since positions after pre moved when the 5
      // characters of "<pre>" were replaced by the longer text.
      size_t close = html.find("</pre>", pre + open.size());
      if (close != std::string::npos) html.replace(close, 6, "</code></pre>");
    }
  }
  // Stored after marking, so a cache hit can be returned as it is. A failed write is logged and
  // the HTML is still returned.
  if (!cache_file.empty()) WriteCacheFile(cache_file, html);
  return html;
}

std::string Highlight(std::string_view code, std::string_view lang, std::string_view opts_str) {
  std::optional<std::string> html = HighlightOrNothing(code, lang, opts_str);
  return html ? std::move(*html) : PlainCodeBlock(code, lang);
}

}  // namespace vorn::helpers
