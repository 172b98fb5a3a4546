// SiteInfo: its member table, parameters, content references and the URL of
// menu entries.
#include "vornlib/site_info.h"

#include "helpers/url.h"
#include "ombri/ombri.h"
#include "platform/path/path.h"
#include "platform/unicode/unicode.h"
#include "platform/url/url.h"
#include "tolv/tolv.h"
#include "vornlib/permalinks.h"

namespace vorn::vornlib {

namespace {

// Made on the first call and kept for good. The constructor and the member table both need this
// same type object, so a second one must not be created for the same name.
const Type* siteSocialType() {
  static const Type* t =
      Type::NewNamed("vornlib.SiteSocial", Kind::kMap, {}, types::String(), types::String());
  return t;
}

}  // namespace

// These three maps have named types of their own, which are fixed when the map is made; the header
// therefore leaves them without an initialiser.
SiteInfo::SiteInfo()
    : Social(siteSocialType()), Menus(MenusType()), Permalinks(PermalinkOverridesType()) {}

// Only the requested name is lower-cased, not the stored keys. "TEXT" finds the key "text", while
// a key stored as "Upper" can't be reached. The kind of the value decides its form, so templates
// meet one integer and one float type whatever the config held.
Value SiteInfo::GetParam(std::string key) const {
  Value v = Params.Get(unicode::ToLower(key));
  switch (v.kind()) {
    case Kind::kInvalid:
      return Value();
    case Kind::kBool:
      return Value::Bool(tolv::ToBool(v));
    case Kind::kString:
      return Value::String(tolv::ToString(v));
    // Both widths come back as Float64: a Float32 of 0.5 gives a Float64 of 0.5.
    case Kind::kFloat32:
    case Kind::kFloat64:
      return Value::Float64(tolv::ToFloat64(v));
    default:
      break;
  }
  // All integer widths become Int, so an Int8 of 7 comes back as an Int of 7.
  if (IsSignedKind(v.kind()) || IsUnsignedKind(v.kind())) return Value::Int(tolv::ToInt(v));
  if (v.type() == types::Time()) return Value::Time(tolv::ToTime(v));
  if (v.type() == types::ListOfString()) return v;
  // A value of another kind, such as a map, comes back absent, and the caller can't tell it from a
  // missing name.
  return Value();
}

Result<std::string> SiteInfo::RefLink(std::string ref, const Value& page) const {
  return refLink(ref, AsPage(page), false);
}

Result<std::string> SiteInfo::RelRefLink(std::string ref, const Value& page) const {
  return refLink(ref, AsPage(page), true);
}

// Splits the reference into a path, which picks a page, and a fragment, which becomes an anchor.
// "post/a.md#intro" has both; "#intro" has no path, so the link is the anchor alone and can't fail
// for want of a page. The page argument is the calling page and may be null.
Result<std::string> SiteInfo::refLink(std::string_view ref, const Page* page,
                                      bool relative) const {
  auto [u, err] = url::Parse(ref);
  if (err) return {"", err};

  std::string link;
  const Page* target = nullptr;
  if (!u.path.empty()) {
    // References are written with slashes, while source paths use the separator of the platform.
    std::string want = path::FromSlash(u.path);
    // The first match in list order wins, and path and file name are tested together for each
    // page. With post/a.md ahead of other/a.md, "a.md" leads to the first. An earlier match by
    // name also beats a later one by full path.
    for (size_t i = 0; i < Pages.size(); ++i) {
      const Page* p = Pages[i];
      if (p && p->Source.File &&
          (p->Source.File->Path() == want || p->Source.File->LogicalName() == want)) {
        target = p;
        break;
      }
    }
    if (!target) {
      return {"", Error("No page found with path or logical name \"" + u.path + "\".\n")};
    }
    auto [l, lerr] = relative ? target->RelPermalink() : target->Permalink();
    if (lerr) return {"", lerr};
    link = std::move(l);
  }

  if (!u.fragment.empty()) {
    link += "#" + u.fragment;
    // The page id keeps equal headings of different pages apart when they are shown together. It
    // is taken from the target first, then from the calling page; if neither applies, the anchor
    // stays plain.
    if (target && !target->getRenderingConfig()->PlainIDAnchors) {
      link += ":" + target->UniqueID();
    } else if (page && !page->getRenderingConfig()->PlainIDAnchors) {
      link += ":" + page->UniqueID();
    }
  }
  return {link, Error()};
}

std::string SiteInfo::createNodeMenuEntryURL(std::string_view in) const {
  if (in.empty() || in[0] != '/') return std::string(in);
  std::string out = helpers::URLizeAndPrep(in);
  if (!canonifyURLs) out = helpers::AddContextRoot(BaseURL.AsString(), out);
  return out;
}

vorn::Ref<helpers::Scrivane> SiteInfo::renderingDefaults() const {
  // The guard lets render tasks ask at the same time while the options are made once. Both members
  // are mutable because this happens in a const method.
  renderingDefaultsInit_.Do([this] { renderingDefaults_ = helpers::NewScrivane(); });
  return renderingDefaults_;
}

// Pages refer to the site and the site to its pages, so the ring has to be cut for them to be
// freed. Menus and Data are emptied in place, which also empties the site's maps that share their
// storage. Nothing may read the site's pages through this object afterwards.
void SiteInfo::releaseLinks() {
  Pages = vornlib::Pages();
  Menus.Clear();
  Taxonomies = Value();
  Sections = Value();
  Data.Clear();
}

// The strings are the names templates use, and they need not match the C++ ones: "Ref" and
// "RelRef" call RefLink and RelRefLink. Renaming a string breaks templates. Pages, Menus and Data
// are handed out as pointers, and members not listed here, such as canonifyURLs, stay out of reach
// of templates.
const Type* SiteInfo::RecordType() {
  static const Type* t =
      RecordBuilder<SiteInfo>("vornlib.SiteInfo")
          .ComparedByIdentity()
          .FieldFn("BaseURL", types::URL(), [](const SiteInfo& s) { return s.BaseURL; })
          .FieldFn("Taxonomies", types::Any(), [](const SiteInfo& s) { return s.Taxonomies; })
          .FieldFn("Authors", AuthorListType(), [](const SiteInfo& s) { return Value(s.Authors); })
          .FieldFn("Social", siteSocialType(), [](const SiteInfo& s) { return Value(s.Social); })
          .FieldFn("Sections", types::Any(), [](const SiteInfo& s) { return s.Sections; })
          .FieldFn("Pages", types::PointerTo(PagesType()),
                   [](const SiteInfo& s) { return Value::PointerTo(s.Pages.ToValue()); })
          .FieldFn("Files", types::ListOfAny(), [](const SiteInfo& s) { return Value(s.Files); })
          .FieldFn("Menus", types::PointerTo(MenusType()),
                   [](const SiteInfo& s) { return Value::PointerTo(Value(s.Menus)); })
          .FieldFn("Vorn", types::Any(), [](const SiteInfo&) { return Value(); })
          .Field("Title", &SiteInfo::Title)
          .Field("RSSLink", &SiteInfo::RSSLink)
          .FieldFn("Author", types::MapStringAny(), [](const SiteInfo& s) { return Value(s.Author); })
          .Field("LanguageCode", &SiteInfo::LanguageCode)
          .Field("DisqusShortname", &SiteInfo::DisqusShortname)
          .Field("GoogleAnalytics", &SiteInfo::GoogleAnalytics)
          .Field("Copyright", &SiteInfo::Copyright)
          .Field("LastChange", &SiteInfo::LastChange)
          .FieldFn("Permalinks", PermalinkOverridesType(),
                   [](const SiteInfo& s) { return Value(s.Permalinks); })
          .FieldFn("Params", types::MapStringAny(), [](const SiteInfo& s) { return Value(s.Params); })
          .Field("BuildDrafts", &SiteInfo::BuildDrafts)
          .FieldFn("Data", types::PointerTo(types::MapStringAny()),
                   [](const SiteInfo& s) { return Value::PointerTo(Value(s.Data)); })
          .Method("GetParam", &SiteInfo::GetParam)
          .Method("Ref", &SiteInfo::RefLink)
          .Method("RelRef", &SiteInfo::RelRefLink)
          .Build();
  return t;
}

}  // namespace vorn::vornlib
