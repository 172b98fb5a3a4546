// Where a page lives: its permalink (absolute and root-relative), the path of
// its output file below the publish folder, and the layouts it renders with.
//
// The permalink and the output path follow slightly different rules: both
// honour the front-matter url, the section's permalink pattern, the slug and
// the output extension, but only the permalink URL-izes them, and a url of
// one or two characters sets the permalink without setting the output path.
// Everything here only reads the page and the settings, so any number of
// tasks may ask at once.
#include <string>
#include <string_view>
#include <vector>

#include "helpers/path.h"
#include "helpers/url.h"
#include "ombri/ombri.h"
#include "platform/path/path.h"
#include "platform/unicode/unicode.h"
#include "platform/url/url.h"
#include "tolv/tolv.h"
#include "vornlib/page.h"
#include "vornlib/permalinks.h"
#include "vornlib/site_info.h"

namespace vorn::vornlib {

namespace {

// s without Unicode white space at either end.
std::string trimSpace(std::string_view s) {
  while (!s.empty()) {
    unicode::Decoded d = unicode::DecodeRune(s);
    if (!unicode::IsSpace(d.rune)) break;
    s.remove_prefix(d.width);
  }
  while (!s.empty()) {
    unicode::Decoded d = unicode::DecodeLastRune(s);
    if (!unicode::IsSpace(d.rune)) break;
    s.remove_suffix(d.width);
  }
  return std::string(s);
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The site's base URL as text; a page outside a site has none.
std::string baseURL(const Page& p) {
  if (!p.Site) return "";
  return tolv::ToString(p.Site->BaseURL);
}

// The pattern's text: a vornlib.PathPattern, or any value with a text form.
std::string patternText(const Value& pattern) {
  return pattern.kind() == Kind::kString ? pattern.AsString() : tolv::ToString(pattern);
}

// The permalink pattern configured for the page's section, if any.
const Value* sectionPattern(const Page& p) {
  if (!p.Site || p.Site->Permalinks.empty()) return nullptr;
  static const std::string kNone;
  return p.Site->Permalinks.Find(p.Source.File ? p.Source.File->Section() : kNone);
}

std::string sourceDir(const Page& p) { return p.Source.File ? p.Source.File->Dir() : ""; }

std::string logicalName(const Page& p) { return p.Source.File ? p.Source.File->LogicalName() : ""; }

// The output path of a pattern expansion: query escapes undone, "index.html"
// after a trailing slash, in the operating system's form. A "%" that starts
// no valid escape leaves the expansion as it was written: the page keeps the
// folder its pattern asked for rather than losing its path.
std::string expansionTarget(const std::string& expansion) {
  auto [unescaped, err] = url::QueryUnescape(expansion);
  std::string out = err ? expansion : unescaped;
  if (endsWith(out, "/")) out += "index.html";
  return path::FromSlash(out);
}

}  // namespace

// Without a section pattern the link depends only on these; with one, on
// whatever the pattern names, and it is computed every time. Templates ask
// for a page's link many times over (every list that shows the page), so
// the inputs are compared where they are, without copies.
std::vector<std::string_view> Page::permalinkInputs(std::array<std::string, 3>& scratch) const {
  std::string_view base;
  if (Site && Site->BaseURL.kind() == Kind::kString) {
    base = Site->BaseURL.AsString();
  } else {
    scratch[0] = baseURL(*this);
    base = scratch[0];
  }
  std::string_view ext = extension;
  if (ext.empty()) {
    scratch[1] = ombri::GetString("DefaultExtension");
    ext = scratch[1];
  }
  scratch[2] = std::string(ombri::GetBool("UglyURLs") ? "u" : "") +
               (ombri::GetBool("DisablePathToLower") ? "l" : "") +
               (ombri::GetBool("RemovePathAccents") ? "a" : "");
  static const std::string kNone;
  return {base,
          Source.File ? Source.File->Dir() : kNone,
          Source.File ? Source.File->LogicalName() : kNone,
          URLPath.Slug,
          URLPath.URL,
          ext,
          scratch[2]};
}

bool Page::rememberedPermalink(const std::vector<std::string_view>& inputs, url::URL* link,
                               std::string* text) const {
  std::lock_guard lock(permalinkMu_);
  if (!permalinkMemo_.valid || permalinkMemo_.inputs.size() != inputs.size()) return false;
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (permalinkMemo_.inputs[i] != inputs[i]) return false;
  }
  if (link) *link = permalinkMemo_.link;
  if (text) *text = permalinkMemo_.text;
  return true;
}

Result<url::URL> Page::permalink() const {
  const Value* pattern = sectionPattern(*this);
  if (pattern) return computePermalink(pattern);
  std::array<std::string, 3> scratch;
  const std::vector<std::string_view> inputs = permalinkInputs(scratch);
  url::URL link;
  if (rememberedPermalink(inputs, &link, nullptr)) return {link, Error()};
  auto result = computePermalink(nullptr);
  if (!result.second) {
    std::lock_guard lock(permalinkMu_);
    permalinkMemo_ = permalinkMemo{true, std::vector<std::string>(inputs.begin(), inputs.end()),
                                   result.first, result.first.String()};
  }
  return result;
}

Result<url::URL> Page::computePermalink(const Value* pattern) const {
  const std::string base = baseURL(*this);
  const std::string folder =
      trimSpace(helpers::MakePath(path::ToSlash(unicode::ToLower(sourceDir(*this)))));
  const std::string slug_value = trimSpace(helpers::URLize(URLPath.Slug));
  const std::string url_value = trimSpace(helpers::URLize(URLPath.URL));

  if (!url_value.empty()) return helpers::MakePermalink(base, url_value);

  const bool ugly = ombri::GetBool("UglyURLs");
  std::string link;
  if (pattern) {
    auto [expanded, err] = Expand(patternText(*pattern), *this);
    if (err) return {url::URL(), err};
    link = std::move(expanded);
  } else if (!slug_value.empty()) {
    // The slug trimmed as the output path trims it, so the link reaches the
    // file that is written.
    link = helpers::URLPrep(
        ugly, helpers::pathBridge().JoinOf(folder, trimSpace(URLPath.Slug) + "." + Extension()));
  } else {
    std::string file = path::Split(logicalName(*this)).second;
    link = helpers::URLPrep(ugly,
                            helpers::pathBridge().JoinOf(
                                folder, helpers::ReplaceExtension(trimSpace(file), Extension())));
  }
  return helpers::MakePermalink(base, link);
}

Result<std::string> Page::Permalink() const {
  if (!sectionPattern(*this)) {
    std::array<std::string, 3> scratch;
    std::string text;
    if (rememberedPermalink(permalinkInputs(scratch), nullptr, &text)) return {text, Error()};
  }
  auto [link, err] = permalink();
  if (err) return {"", err};
  return {link.String(), Error()};
}

Result<std::string> Page::RelPermalink() const {
  auto [link, err] = permalink();
  if (err) return {"", err};

  if (ombri::GetBool("CanonifyURLs")) {
    // The link relative to the base URL, rooted: the canonifier puts the
    // base back in front when the page is written.
    auto [rel, rel_err] = helpers::GetRelativePath(link.String(), baseURL(*this));
    if (rel_err) return {"", rel_err};
    return {"/" + path::ToSlash(rel), Error()};
  }

  link.scheme.clear();
  link.host.clear();
  link.user.reset();
  link.opaque.clear();
  return {link.String(), Error()};
}

std::string Page::TargetPath() const {
  // A url of one or two characters ("/", "/a") shapes the permalink only.
  const std::string url_value = trimSpace(URLPath.URL);
  if (url_value.size() > 2) {
    std::string out = url_value;
    if (endsWith(out, "/")) out += "index.html";
    return path::FromSlash(out);
  }

  if (const Value* pattern = sectionPattern(*this)) {
    auto [expanded, err] = Expand(patternText(*pattern), *this);
    // A failed or empty expansion falls back to the slug or file name, so
    // the page never loses its own path.
    if (!err && !expanded.empty()) return expansionTarget(expanded);
  }

  const std::string slug = trimSpace(URLPath.Slug);
  std::string file;
  if (!slug.empty()) {
    file = slug + "." + Extension();
  } else {
    file = helpers::ReplaceExtension(logicalName(*this), Extension());
  }
  // Only the folder is lower-cased; the file name keeps its letter case.
  const std::string folder = unicode::ToLower(helpers::MakePath(sourceDir(*this)));
  return helpers::filepathBridge().JoinOf(folder, trimSpace(file));
}

std::vector<std::string> Page::layouts(std::span<const std::string> layout) const {
  if (!Layout.empty()) return vornlib::layouts(Type(), Layout);
  return vornlib::layouts(
      Type(), layout.empty() ? std::string_view("single") : std::string_view(layout[0]));
}

std::vector<std::string> layouts(std::string_view type, std::string_view layout) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t slash = type.find('/', start);
    parts.push_back(type.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }

  const std::string name(layout);
  std::vector<std::string> candidates;
  for (size_t n = parts.size(); n > 0; --n) {
    std::vector<std::string_view> leading(parts.begin(),
                                          parts.begin() + static_cast<std::ptrdiff_t>(n));
    candidates.push_back(unicode::ToLower(helpers::pathBridge().Join(leading)) + "/" + name +
                         ".html");
  }
  candidates.push_back("_default/" + name + ".html");

  const size_t own = candidates.size();
  for (size_t i = 0; i < own; ++i) candidates.push_back("theme/" + candidates[i]);
  return candidates;
}

}  // namespace vorn::vornlib
