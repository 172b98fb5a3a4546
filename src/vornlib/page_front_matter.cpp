// A page from its content file: making the page, reading the file and its
// front matter into fields and parameters, reading parameters back, the
// draft and future tests, and writing the page's source back to disk.
#include <re2/re2.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "bufferpool/bufferpool.h"
#include "helpers/path.h"
#include "helpers/reader.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "parser/parser.h"
#include "platform/format/format.h"
#include "platform/path/path.h"
#include "platform/unicode/unicode.h"
#include "tolv/tolv.h"
#include "vornfs/vornfs.h"
#include "vornlib/page.h"
#include "vornlib/sitemap.h"

namespace vorn::vornlib {

const Error ErrHasDraftAndPublished =
    Error::Sentinel("both draft and published parameters were found in page's frontmatter");

namespace {

// Any character of the Chinese, Japanese or Korean scripts.
const RE2& cjk() {
  static const RE2* const re = new RE2("\\p{Han}|\\p{Hangul}|\\p{Hiragana}|\\p{Katakana}");
  return *re;
}

bool HasPrefix(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool IsAbsoluteURL(std::string_view s) {
  return HasPrefix(s, "http://") || HasPrefix(s, "https://");
}

std::string KeyText(const Value& key) {
  return key.kind() == Kind::kString ? key.AsString() : tolv::ToString(key);
}

// A list element as text. The text conversion knows only some number
// types (not TOML's int64); numbers and truth values it does not know are
// written in their ordinary form rather than lost.
std::string ElementText(const Value& e) {
  auto [text, err] = tolv::ToStringE(e);
  if (!err) return text;
  const Kind kind = e.kind();
  if (kind == Kind::kBool || IsIntegerKind(kind) || IsFloatKind(kind)) return FormatValue(e);
  return text;
}

// A list of front-matter records (a TOML list of tables, a YAML or JSON
// list of maps) is kept as it is; any other list becomes a list of text.
Value NormalizeList(const Value& v) {
  List in = v.AsList();
  if (in.empty()) return Value(List(types::ListOfString()));
  if (in[0].kind() == Kind::kMap) return v;
  List out(types::ListOfString());
  out.reserve(in.size());
  for (const Value& e : in) out.push_back(Value::String(ElementText(e)));
  return Value(out);
}

// Every value that is not a list is kept as it came.
Value NormalizeParam(const Value& v) {
  if (v.kind() == Kind::kList || v.kind() == Kind::kArray) return NormalizeList(v);
  return v;
}

// Front matter that is not a map of keys to values is no page's.
Error NotAMap(const Value& metadata) {
  return Error("front matter must be a map of keys to values, but it reads as " +
               TypeName(metadata));
}

// Writes bytes over the file at target without ever leaving it cut short:
// the bytes go to a new file beside it, which takes the target's mode and
// is then renamed over it. A file system whose rename will not replace an
// existing name (the in-memory one) gets the target removed first; if the
// rename still fails, the new bytes stay in the temporary file, whose name
// the error gives.
Error ReplaceFile(const std::string& target, std::string_view bytes, pelago::Fs& fs) {
  std::optional<pelago::FileMode> mode;
  if (auto [info, stat_err] = fs.Stat(target); !stat_err) {
    if (info.IsDir()) return Error(target + " is a directory");
    mode = info.Mode() &
           (pelago::kModePerm | pelago::kModeSetuid | pelago::kModeSetgid | pelago::kModeSticky);
  }

  static std::atomic<uint64_t> serial{0};
  auto [dir, base] = path::Split(target);
  std::string temp = dir + "." + base + ".tmp" + std::to_string(getpid()) + "-" +
                     std::to_string(serial.fetch_add(1) + 1);

  helpers::ViewReader reader(bytes);
  if (Error err = helpers::SafeWriteToDisk(temp, reader, fs)) {
    if (!err.IsExist()) fs.Remove(temp);
    return err;
  }
  if (mode) {
    if (Error err = fs.Chmod(temp, *mode)) {
      fs.Remove(temp);
      return err;
    }
  }
  Error err = fs.Rename(temp, target);
  if (err && err.IsExist() && mode) {
    if (Error rm_err = fs.Remove(target); !rm_err) err = fs.Rename(temp, target);
  }
  if (!err) return Error();
  if (mode && !helpers::Exists(target, fs).first) {
    return Error::Wrap(err.message() + "; the new contents are kept in " + temp, err);
  }
  fs.Remove(temp);
  return err;
}

}  // namespace

Result<vorn::Ref<Page>> NewPage(std::string_view name) {
  if (name.empty()) return {nullptr, Error("Zero length page name")};
  auto page = MakeRef<Page>();
  page->Source.File = source::NewFile(name);
  notewarden::DEBUG.Println("Reading from", name);
  return {page, Error()};
}

Result<int64_t> Page::ReadFrom(helpers::Reader& r) {
  auto [parsed, parse_err] = parser::ReadFrom(r);
  if (parse_err) {
    notewarden::ERROR.Println(parse_err);
    return {0, parse_err};
  }
  renderable = parsed->IsRenderable();
  frontmatter = parsed->FrontMatter();
  setRawContent(parsed->Content());
  const int64_t size = static_cast<int64_t>(parsed->Content().size());
  const std::string source_path = Source.File ? Source.File->Path() : "";

  auto [metadata, meta_err] = parsed->Metadata();
  if (!meta_err && metadata.kind() != Kind::kMap && !metadata.IsAbsent()) {
    meta_err = NotAMap(metadata);
  }
  // Whatever the decoder handed back beside its error, the page is refused:
  // a page built without part of its front matter (a draft without its
  // draft flag) must not be published.
  if (meta_err) {
    notewarden::ERROR.Printf("Error parsing page meta data for %s", source_path);
    notewarden::ERROR.Println(meta_err);
    return {0, meta_err};
  }
  if (metadata.IsAbsent() || metadata.IsNil()) return {size, Error()};

  if (Error err = applyFrontMatter(metadata.AsMap())) {
    notewarden::ERROR.Println(err);
    return {0, err};
  }
  return {size, Error()};
}

Error Page::applyFrontMatter(const Map& metadata) {
  const std::string source_path = Source.File ? Source.File->Path() : "";
  std::optional<bool> draft, published, cjk_language;

  auto date_of = [&](const Value& v, std::string_view key) {
    auto [t, err] = tolv::ToTimeE(v);
    if (err) {
      notewarden::ERROR.Printf("Failed to parse " + std::string(key) + " '%v' in page %s", v,
                               source_path);
      return Time();
    }
    return t;
  };

  // The map iterates in key order, so of two keys that land in one field
  // the later in byte order wins ("title" over "Title", "pubdate" over
  // "publishdate").
  for (const auto& [raw_key, v] : metadata) {
    const std::string key = unicode::ToLower(KeyText(raw_key));
    if (key == "title") {
      Title = tolv::ToString(v);
    } else if (key == "linktitle") {
      linkTitle = tolv::ToString(v);
    } else if (key == "description") {
      Description = tolv::ToString(v);
    } else if (key == "slug") {
      URLPath.Slug = tolv::ToString(v);
    } else if (key == "url") {
      std::string url = tolv::ToString(v);
      if (IsAbsoluteURL(url)) {
        return Error(Sprintf("Only relative URLs are supported, %v provided", url));
      }
      URLPath.URL = std::move(url);
    } else if (key == "type") {
      contentType = tolv::ToString(v);
    } else if (key == "extension" || key == "ext") {
      extension = tolv::ToString(v);
    } else if (key == "keywords") {
      Keywords = tolv::ToStringSlice(v);
    } else if (key == "date") {
      Date = date_of(v, "date");
    } else if (key == "lastmod") {
      Lastmod = date_of(v, "lastmod");
    } else if (key == "publishdate" || key == "pubdate") {
      PublishDate = date_of(v, "publishdate");
    } else if (key == "draft") {
      draft = tolv::ToBool(v);
    } else if (key == "published") {
      published = tolv::ToBool(v);
    } else if (key == "layout") {
      Layout = tolv::ToString(v);
    } else if (key == "markup") {
      Markup = tolv::ToString(v);
    } else if (key == "weight") {
      Weight = tolv::ToInt(v);
    } else if (key == "aliases") {
      Aliases = tolv::ToStringSlice(v);
      for (const Value& alias : Aliases) {
        if (IsAbsoluteURL(alias.AsString())) {
          return Error(
              Sprintf("Only relative aliases are supported, %v provided", alias.AsString()));
        }
      }
    } else if (key == "status") {
      Status = tolv::ToString(v);
    } else if (key == "sitemap") {
      Sitemap = parseSitemap(tolv::ToStringMap(v));
    } else if (key == "iscjklanguage") {
      cjk_language = tolv::ToBool(v);
    } else {
      Params.Set(key, NormalizeParam(v));
    }
  }

  if (draft && published) {
    Draft = *draft;
    notewarden::ERROR.Printf(
        "page %s has both draft and published settings in its frontmatter. Using draft.",
        source_path);
    return ErrHasDraftAndPublished;
  }
  if (draft) {
    Draft = *draft;
  } else if (published) {
    Draft = !*published;
  }

  if (Lastmod.IsZero()) Lastmod = Date;

  if (cjk_language) {
    isCJKLanguage = *cjk_language;
  } else if (ombri::GetBool("HasCJKLanguage")) {
    isCJKLanguage = RE2::PartialMatch(rawContent(), cjk());
  }
  return Error();
}

Value Page::GetParam(std::string key) const { return getParam(key, true); }

Value Page::getParam(std::string_view key, bool stringToLower) const {
  Value v = Params.Get(unicode::ToLower(key));
  if (v.IsAbsent()) return Value();
  const Kind kind = v.kind();
  if (kind == Kind::kBool) return v;
  if (kind == Kind::kString) {
    return stringToLower ? Value::String(unicode::ToLower(v.AsString())) : v;
  }
  if (IsSignedKind(kind)) return Value::Int(v.AsInt());
  if (IsFloatKind(kind)) return Value::Float64(v.AsFloat());
  if (v.type() == types::Time()) return v;
  if (v.type() == types::ListOfString()) {
    List out(types::ListOfString());
    out.reserve(v.Len());
    for (const Value& e : v.AsList()) {
      out.push_back(stringToLower ? Value::String(unicode::ToLower(e.AsString())) : e);
    }
    return Value(out);
  }
  if (v.type() == types::MapStringAny() || v.type() == types::MapAnyAny()) return v;
  notewarden::ERROR.Printf("GetParam(\"%s\"): Unknown type %s\n", key, TypeName(v));
  return Value();
}

bool Page::IsFuture() const {
  if (PublishDate.IsZero()) return false;
  return !PublishDate.Before(Time::Now());
}

bool Page::ShouldBuild() const {
  if (!ombri::GetBool("BuildFuture") && IsFuture()) return false;
  return ombri::GetBool("BuildDrafts") || !Draft;
}

void Page::SetSourceContent(std::string content) { Source.Content = std::move(content); }

Error Page::SetSourceMetaData(const Value& in, char32_t mark) {
  auto [text, err] = parser::InterfaceToFrontMatter(in, mark);
  if (err) return err;
  Source.Frontmatter = text + "\n";
  return Error();
}

namespace {

// The page's front matter and body as one text, gathered in a pooled
// buffer.
std::string SourceBytes(const Page::SourceFields& source) {
  std::unique_ptr<bufferpool::Buffer> buf = bufferpool::GetBuffer();
  buf->WriteString(source.Frontmatter);
  buf->WriteString(source.Content);
  std::string bytes = buf->String();
  bufferpool::PutBuffer(std::move(buf));
  return bytes;
}

std::string SavePath(std::string_view path) {
  std::string out = HasPrefix(path, "/") ? std::string(path) : helpers::AbsPathify(path);
  notewarden::INFO.Println("creating", out);
  return out;
}

}  // namespace

Error Page::SaveSource() { return SaveSourceAs(FullFilePath()); }

Error Page::SaveSourceAs(std::string_view path) {
  std::string bytes = SourceBytes(Source);
  std::string target = SavePath(path);
  return ReplaceFile(target, bytes, *vornfs::SourceFs());
}

Error Page::SafeSaveSourceAs(std::string_view path) {
  std::string bytes = SourceBytes(Source);
  std::string target = SavePath(path);
  // Created exclusively: a file that appears after the existence test is
  // still not replaced.
  helpers::ViewReader reader(bytes);
  return helpers::SafeWriteToDisk(target, reader, *vornfs::SourceFs());
}

}  // namespace vorn::vornlib
