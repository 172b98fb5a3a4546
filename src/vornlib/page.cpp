// The page and node records: their member tables and the simple members.
#include "vornlib/page.h"

#include "helpers/general.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"
#include "platform/path/path.h"
#include "tolv/tolv.h"
#include "vornlib/pagination.h"
#include "vornlib/scratch.h"
#include "vornlib/site_info.h"

namespace vorn::vornlib {

// Both are plain globals without a lock. vornInfo() copies them on its first call, so they have to
// be assigned before then to show up in the record.
std::string CommitHash;
std::string BuildDate;

// ---- small records ---------------------------------------------------------

const Type* Image::RecordType() {
  // A function-local static is built once, on the first call, even when several threads arrive
  // together. Each later call returns the same pointer, which lets callers compare record types by
  // address, as AsPage and AsNode do.
  static const Type* t = RecordBuilder<Image>("vornlib.Image")
                             .Field("URL", &Image::URL)
                             .Field("Title", &Image::Title)
                             .Field("Caption", &Image::Caption)
                             .Field("AltText", &Image::AltText)
                             .Field("GeoLocation", &Image::GeoLocation)
                             .Field("License", &Image::License)
                             .Build();
  return t;
}

const Type* Video::RecordType() {
  // The members are all plain strings, including Duration, ViewCount and Live, so templates
  // receive text here and not numbers or booleans.
  static const Type* t = RecordBuilder<Video>("vornlib.Video")
                             .Field("ThumbnailLoc", &Video::ThumbnailLoc)
                             .Field("Title", &Video::Title)
                             .Field("Description", &Video::Description)
                             .Field("ContentLoc", &Video::ContentLoc)
                             .Field("PlayerLoc", &Video::PlayerLoc)
                             .Field("Duration", &Video::Duration)
                             .Field("ExpirationDate", &Video::ExpirationDate)
                             .Field("Rating", &Video::Rating)
                             .Field("ViewCount", &Video::ViewCount)
                             .Field("PublicationDate", &Video::PublicationDate)
                             .Field("FamilyFriendly", &Video::FamilyFriendly)
                             .Field("Restriction", &Video::Restriction)
                             .Field("GalleryLoc", &Video::GalleryLoc)
                             .Field("Price", &Video::Price)
                             .Field("RequiresSubscription", &Video::RequiresSubscription)
                             .Field("Uploader", &Video::Uploader)
                             .Field("Live", &Video::Live)
                             .Build();
  return t;
}

const Type* Author::RecordType() {
  // Social is a Map, so it is registered with an explicit type and a function that wraps it in a
  // Value.
  static const Type* t =
      RecordBuilder<Author>("vornlib.Author")
          .FieldFn("Social", types::MapStringString(), [](const Author& a) { return Value(a.Social); })
          .Build();
  return t;
}

const Type* AuthorListType() {
  // The element type comes before the key type in this call: Author records under string keys.
  // Page::Authors creates its result with this type even when it has nothing to put in it.
  static const Type* t =
      Type::NewNamed("vornlib.AuthorList", Kind::kMap, {}, Author::RecordType(), types::String());
  return t;
}

const Type* VornInfo::RecordType() {
  static const Type* t = RecordBuilder<VornInfo>("vornlib.VornInfo")
                             .Field("Version", &VornInfo::Version)
                             .FieldFn("Generator", types::HTML(),
                                      [](const VornInfo& v) { return v.Generator; })
                             .Field("CommitHash", &VornInfo::CommitHash)
                             .Field("BuildDate", &VornInfo::BuildDate)
                             .Build();
  return t;
}

const vorn::Ref<VornInfo>& vornInfo() {
  // The initializer runs once and concurrent first callers wait for it, so no caller gets a
  // half-filled record.
  static const vorn::Ref<VornInfo> info = [] {
    auto v = MakeRef<VornInfo>();
    v->Version = helpers::VornVersion();
    // Version must be set before this line, because the tag is built from it: version "1.2" yields
    // the content "Vorn 1.2". The Html wrapper gives the text the HTML type that the Generator
    // field declares.
    v->Generator = Html("<meta name=\"generator\" content=\"Vorn " + v->Version + "\" />");
    v->CommitHash = CommitHash;
    v->BuildDate = BuildDate;
    return v;
  }();
  return info;
}

// ---- Node --------------------------------------------------------------------

Node::~Node() = default;

vorn::Ref<Node> NewNode() { return MakeRef<Node>(); }

Time Node::Now() const { return Time::Now(); }

namespace {

// The site parameter of the key, converted to text first.
Result<Value> siteParam(const SiteInfo* site, const Value& key) {
  // The key is converted before the site is checked, so a key that cannot become text is an error
  // even on a node without a site. A missing site by itself is no error and gives an empty value.
  auto [k, err] = tolv::ToStringE(key);
  if (err) return {Value(), err};
  if (!site) return {Value(), Error()};
  return {site->Params.Get(k), Error()};
}

Result<std::string> siteRef(const SiteInfo* site, std::string_view ref, const Page* from,
                            bool relative) {
  // Unlike siteParam, a missing site is an error here: an empty link would look like a resolved
  // one.
  if (!site) return {"", Error("no site to resolve the reference " + std::string(ref) + " in")};
  return site->refLink(ref, from, relative);
}

}  // namespace

// The node's own Params are not consulted; only the site's are. Page::Param hides this method and
// looks in the page first.
Result<Value> Node::Param(const Value& key) const { return siteParam(Site.get(), key); }

Value Node::Vorn() const { return RecordPtr(vornInfo()); }

Value Node::RSSlink() const { return RSSLink; }

Result<std::string> Node::RefLink(std::string ref) const {
  return siteRef(Site.get(), ref, nullptr, false);
}

Result<std::string> Node::RelRefLink(std::string ref) const {
  return siteRef(Site.get(), ref, nullptr, true);
}

vorn::Ref<vornlib::Scratch> Node::scratch() const {
  // The guard makes concurrent first callers share one pad. The method is const because templates
  // work on const nodes, hence the mutable members. The caller gets a counted reference, so its
  // pad stays alive even if resetScratch replaces the node's.
  scratchInit.Do([this] { scratch_ = MakeRef<vornlib::Scratch>(); });
  return scratch_;
}

Value Node::ScratchPad() const { return RecordPtr(scratch()); }

void Node::resetScratch() {
  // This call uses up the run-once guard. Without it, the first later scratch() would run the
  // initializer and replace the pad assigned below, and releaseLinks, which tests the guard, would
  // skip clearing that pad.
  scratch();
  scratch_ = MakeRef<vornlib::Scratch>();
}

void Node::releaseLinks() {
  // After this the node has no site: Param gives an empty value and RefLink an error. Callers must
  // be finished with the node's links before it is released.
  Site = vorn::Ref<SiteInfo>();
  Data.Clear();
  // Testing the guard first avoids touching a pad that was never made. The pad is emptied and not
  // dropped, so whoever else holds it also lets go of the pages inside, and scratch() still
  // returns a valid pad.
  if (scratchInit.done() && scratch_) scratch_->clear();
  std::lock_guard<std::mutex> lock(paginatorMu_);
  paginator_ = vorn::Ref<vornlib::Pager>();
}

const Type* Node::URLPathType() {
  // URLPath has no object of its own at run time. Its getters take the whole Node and read the
  // nested struct, so a URLPath value is the node itself seen under this type.
  static const Type* t =
      RecordBuilder<Node>("vornlib.URLPath")
          .FieldFn("URL", types::String(), [](const Node& n) { return Value::String(n.URLPath.URL); })
          .FieldFn("Permalink", types::String(),
                   [](const Node& n) { return Value::String(n.URLPath.Permalink); })
          .FieldFn("Slug", types::String(), [](const Node& n) { return Value::String(n.URLPath.Slug); })
          .FieldFn("Section", types::String(),
                   [](const Node& n) { return Value::String(n.URLPath.Section); })
          .Build();
  return t;
}

// Record-valued fields are declared "interface {}" here: the record types
// of the site, the pager and the page lists name the page type in turn, and
// each value carries its own type anyway.
const Type* Node::RecordType() {
  // The URLPath embed wraps the node itself in a counted reference, which keeps it alive as long
  // as the view; the const_cast is there only because Ref<Object> takes a non-const pointer. The
  // plus before a lambda turns it into a function pointer, giving Method a concrete signature.
  // Identity comparison makes two nodes with equal fields still count as different.
  static const Type* t =
      RecordBuilder<Node>("vornlib.Node")
          .ComparedByIdentity()
          .FieldFn("RSSLink", types::HTML(), [](const Node& n) { return n.RSSLink; })
          .FieldFn("Site", types::Any(),
                   [](const Node& n) { return n.Site ? RecordPtr(n.Site) : Value(); })
          .FieldFn("Data", types::MapStringAny(), [](const Node& n) { return Value(n.Data); })
          .Field("Title", &Node::Title)
          .Field("Description", &Node::Description)
          .FieldFn("Keywords", types::ListOfString(), [](const Node& n) { return Value(n.Keywords); })
          .FieldFn("Params", types::MapStringAny(), [](const Node& n) { return Value(n.Params); })
          .Field("Date", &Node::Date)
          .Field("Lastmod", &Node::Lastmod)
          .FieldFn("Sitemap", vornlib::Sitemap::RecordType(),
                   [](const Node& n) { return RecordVal(n.Sitemap); })
          .EmbedFn(URLPathType(),
                   [](const Node& n) { return Value::Record(URLPathType(), vorn::Ref<Object>(const_cast<Node*>(&n))); })
          .Field("IsHome", &Node::IsHome)
          .Method("Now", &Node::Now)
          .Method("Param", &Node::Param)
          .Method("Vorn", &Node::Vorn)
          .Method("RSSlink", &Node::RSSlink)
          .Method("IsNode", +[](const Node&) { return true; })
          .Method("IsPage", +[](const Node&) { return false; })
          .Method("Ref", &Node::RefLink)
          .Method("RelRef", &Node::RelRefLink)
          .Method("Scratch", &Node::ScratchPad)
          .Method("Paginator", &Node::Paginator)
          .Method("Paginate", &Node::Paginate)
          .Method("HasMenuCurrent", &Node::HasMenuCurrent)
          .Method("IsMenuCurrent", &Node::IsMenuCurrent)
          .Build();
  return t;
}

// ---- Page --------------------------------------------------------------------

Page::Page() {
  // The header leaves these two lists without an element type. They get it here so that the empty
  // lists match the types declared for them in RecordType.
  Images = List(types::ListOf(Image::RecordType()));
  Videos = List(types::ListOf(Video::RecordType()));
}

Page::~Page() = default;

Value Page::Content() const {
  // The return value is copied before the guard unlocks, so the caller owns its copy and a later
  // storeContent cannot change it halfway through.
  std::lock_guard<std::mutex> lock(mu_);
  return content_;
}
Value Page::Summary() const {
  std::lock_guard<std::mutex> lock(mu_);
  return summary_;
}
Value Page::TableOfContents() const {
  std::lock_guard<std::mutex> lock(mu_);
  return tableOfContents_;
}
bool Page::Truncated() const {
  std::lock_guard<std::mutex> lock(mu_);
  return truncated_;
}
int64_t Page::WordCount() const {
  // Each getter takes the lock separately. storeCounts sets the three counts together, but two
  // getter calls around it can still mix old and new: WordCount may give 0 and ReadingTime the new
  // figure.
  std::lock_guard<std::mutex> lock(mu_);
  return wordCount_;
}
int64_t Page::FuzzyWordCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return fuzzyWordCount_;
}
int64_t Page::ReadingTime() const {
  std::lock_guard<std::mutex> lock(mu_);
  return readingTime_;
}
std::string Page::rawContent() const {
  std::lock_guard<std::mutex> lock(mu_);
  return rawContent_;
}
std::map<std::string, std::string> Page::contentShortCodes() const {
  // Returns a copy of the whole map, so callers can walk it without the lock; changing the copy
  // does not affect the page.
  std::lock_guard<std::mutex> lock(mu_);
  return contentShortCodes_;
}
bool Page::contentConverted() const {
  // This turns true as soon as storeContent has run. The summary, table of contents and counts
  // arrive through separate calls, so it says nothing about them.
  std::lock_guard<std::mutex> lock(mu_);
  return contentConverted_;
}

void Page::setRawContent(std::string raw) {
  std::lock_guard<std::mutex> lock(mu_);
  rawContent_ = std::move(raw);
}
void Page::setContentShortCodes(std::map<std::string, std::string> m) {
  std::lock_guard<std::mutex> lock(mu_);
  contentShortCodes_ = std::move(m);
}
void Page::storeContent(std::string html) {
  // The value is built before locking, which keeps the locked part down to two assignments. The
  // flag is set under the same lock as the content, so a reader that sees true and then asks for
  // the content gets the converted text.
  Value v = Html(std::move(html));
  std::lock_guard<std::mutex> lock(mu_);
  content_ = std::move(v);
  contentConverted_ = true;
}
void Page::storeTableOfContents(std::string html) {
  Value v = Html(std::move(html));
  std::lock_guard<std::mutex> lock(mu_);
  tableOfContents_ = std::move(v);
}
void Page::storeSummary(std::string html, bool truncated) {
  Value v = Html(std::move(html));
  // The summary and its truncated flag change under one lock, so no single read falls between the
  // two assignments.
  std::lock_guard<std::mutex> lock(mu_);
  summary_ = std::move(v);
  truncated_ = truncated;
}
void Page::storeCounts(int64_t words, int64_t fuzzy_words, int64_t reading_time) {
  std::lock_guard<std::mutex> lock(mu_);
  wordCount_ = words;
  fuzzyWordCount_ = fuzzy_words;
  readingTime_ = reading_time;
}

Result<Value> Page::Param(const Value& key) const {
  // Params here is the page's own map, which hides the one in Node.
  auto [k, err] = tolv::ToStringE(key);
  if (err) return {Value(), err};
  // Presence decides, not the value: a page that sets "toc" to false gets false even when the site
  // sets it to true. The site is asked only when the page lacks the key, and with no site the
  // result is empty without an error.
  if (const Value* v = Params.Find(k)) return {*v, Error()};
  return {Site ? Site->Params.Get(k) : Value(), Error()};
}

Map Page::Authors() const {
  // The result is typed from the start, so the early return still hands templates a proper empty
  // author map.
  Map out(AuthorListType());
  if (!Site || Site->Authors.empty()) return out;
  Value names = Params.Get("authors");
  std::vector<std::string> wanted;
  if (names.kind() == Kind::kString) {
    // A single name instead of a list still names one author.
    wanted.push_back(names.AsString());
  } else if (names.kind() == Kind::kList || names.kind() == Kind::kArray) {
    // List entries that are not strings are skipped without an error. If "authors" is absent or of
    // another kind, neither branch runs and the result stays empty.
    for (const Value& n : names.AsList()) {
      if (n.kind() == Kind::kString) wanted.push_back(n.AsString());
    }
  }
  for (const std::string& name : wanted) {
    // Names the site does not know are dropped, and a repeated name sets the same key again. With
    // "ann", "bob", "ann" on the page and only "ann" on the site, the map has one entry.
    if (const Value* a = Site->Authors.Find(name)) out.Set(name, *a);
  }
  return out;
}

Value Page::Author() const {
  Map authors = Authors();
  // An empty record stands in when no author matches, so a template can read Social without
  // testing for an author first. With several authors, the first in the map's iteration order is
  // returned.
  if (authors.empty()) return RecordVal(MakeRef<vornlib::Author>());
  return authors.begin()->second;
}

// A page without a source file, such as one built in memory, gives an empty text here; Section and
// FullFilePath do the same.
std::string Page::UniqueID() const { return Source.File ? Source.File->UniqueID() : ""; }

std::string Page::Section() const { return Source.File ? Source.File->Section() : ""; }

std::string Page::Type() const {
  // The explicit type wins, then the section, then the fixed word. A file in section "post" with
  // no type of its own gives "post"; without a section it gives "page".
  if (!contentType.empty()) return contentType;
  std::string section = Section();
  if (!section.empty()) return section;
  return "page";
}

std::string Page::Extension() const {
  if (!extension.empty()) return extension;
  // The setting is read on each call and not stored in the page, so a page without its own
  // extension follows the current setting.
  return ombri::GetString("DefaultExtension");
}

std::string Page::LinkTitle() const { return linkTitle.empty() ? Title : linkTitle; }

std::string Page::FullFilePath() const {
  if (!Source.File) return "";
  return path::Join(Source.File->Dir(), Source.File->LogicalName());
}

Result<std::string> Page::RefLink(std::string ref) const {
  // Passing this page lets the site resolve the reference with its caller known; Node::RefLink
  // passes null in the same place.
  return siteRef(Site.get(), ref, this, false);
}

Result<std::string> Page::RelRefLink(std::string ref) const {
  return siteRef(Site.get(), ref, this, true);
}

// This hides the Node method and does not override it, since that one is not virtual. Templates
// reach it because Page registers its own "Paginator", but C++ code calling through a Node pointer
// still gets the Node version.
Result<Value> Page::Paginator(std::span<const Value>) const {
  return {Value(), Error("Paginators not supported for content pages.")};
}

Result<Value> Page::Paginate(const Value&, std::span<const Value>) const {
  return {Value(), Error("Paginators not supported for content pages.")};
}

void Page::releaseLinks() {
  Node::releaseLinks();
  // Neighbours hold counted references to each other: if A.Next is B and B.Prev is A, neither
  // count can reach zero until these links are cut.
  Position = PositionFields();
  // The menus are built on first use, so there is something to clear only if the guard has run.
  if (pageMenusInit.done()) pageMenus_.Clear();
}

Page* AsPage(const Value& v) {
  // The type must be checked before As is used. Both the pointer and the plain record type are
  // accepted, but the PageMeta, Source and Position views are rejected, although the object behind
  // them is a Page.
  if (v.type() != types::PointerTo(Page::RecordType()) && v.type() != Page::RecordType()) {
    return nullptr;
  }
  return v.As<Page>();
}

Node* AsNode(const Value& v) {
  // Pages are tried first because their values carry the Page type, which would fail the Node test
  // below and give null. The Page pointer converts to its Node base on return.
  if (Page* p = AsPage(v)) return p;
  if (v.type() != types::PointerTo(Node::RecordType()) && v.type() != Node::RecordType()) {
    return nullptr;
  }
  return v.As<Node>();
}

namespace {

Value bytesValue(std::string_view s) {
  List l(types::Bytes());
  l.reserve(s.size());
  // Reading through unsigned char keeps high bytes positive: the byte 0xE9 becomes 233, where a
  // signed char would give -23. The list is built anew on each access, at a cost that grows with
  // the text.
  for (unsigned char c : s) l.push_back(Value::Uint8(c));
  return Value(l);
}

// A missing neighbour becomes an empty value and not a page value wrapped around null.
Value pageOrAbsent(const vorn::Ref<Page>& p) { return p ? PageValue(p) : Value(); }

// A view of the page object under another record type.
template <const vorn::Type* (*TypeFn)()>
Value view(const Page& p) {
  // The record type function is a template argument, so each instance is an ordinary function that
  // EmbedFn can take. No data is copied: the value holds a reference to the page, and reads
  // through it see the page's current state.
  return Value::Record(TypeFn(), vorn::Ref<Object>(const_cast<Page*>(&p)));
}

}  // namespace

const vorn::Type* Page::PageMetaType() {
  // The three counts go through the locking getters because conversion may still be writing them.
  // Weight is read directly, as it is fixed before the page is shared.
  static const vorn::Type* t =
      RecordBuilder<Page>("vornlib.PageMeta")
          .FieldFn("WordCount", types::Int64(), [](const Page& p) { return Value::Int64(p.WordCount()); })
          .FieldFn("FuzzyWordCount", types::Int64(),
                   [](const Page& p) { return Value::Int64(p.FuzzyWordCount()); })
          .FieldFn("ReadingTime", types::Int64(),
                   [](const Page& p) { return Value::Int64(p.ReadingTime()); })
          .FieldFn("Weight", types::Int64(), [](const Page& p) { return Value::Int64(p.Weight); })
          .Build();
  return t;
}

const vorn::Type* Page::SourceType() {
  // These are the bytes kept for saving, not the rendered body. Page registers its own "Content",
  // which comes before embedded members, so the bytes are reached through the Source record. A
  // page without a file embeds an empty value.
  static const vorn::Type* t =
      RecordBuilder<Page>("vornlib.Source")
          .FieldFn("Frontmatter", types::Bytes(), [](const Page& p) { return bytesValue(p.Source.Frontmatter); })
          .FieldFn("Content", types::Bytes(), [](const Page& p) { return bytesValue(p.Source.Content); })
          .EmbedFn(types::PointerTo(source::File::RecordType()),
                   [](const Page& p) { return p.Source.File ? RecordPtr(p.Source.File) : Value(); })
          .Build();
  return t;
}

const vorn::Type* Page::PositionType() {
  // The neighbours are declared as Any because Page::RecordType calls this function while building
  // its own static. Naming the page type here would re-enter that unfinished initialization, which
  // C++ leaves undefined.
  static const vorn::Type* t =
      RecordBuilder<Page>("vornlib.Position")
          .FieldFn("Prev", types::Any(), [](const Page& p) { return pageOrAbsent(p.Position.Prev); })
          .FieldFn("Next", types::Any(), [](const Page& p) { return pageOrAbsent(p.Position.Next); })
          .FieldFn("PrevInSection", types::Any(),
                   [](const Page& p) { return pageOrAbsent(p.Position.PrevInSection); })
          .FieldFn("NextInSection", types::Any(),
                   [](const Page& p) { return pageOrAbsent(p.Position.NextInSection); })
          .Build();
  return t;
}

const vorn::Type* TemplateRecord::RecordType() {
  // No members are registered, so templates can hold the registry and pass it on but cannot read
  // anything from it.
  static const vorn::Type* t = RecordBuilder<TemplateRecord>("tpl.HTMLTemplateSet").Build();
  return t;
}

namespace {

Value templateValue(const std::shared_ptr<tpl::Template>& t) {
  // Without a template the field is empty. Otherwise a fresh record shares ownership of the
  // template, so it stays alive while a template holds the value.
  if (!t) return Value();
  auto r = MakeRef<TemplateRecord>();
  r->tmpl = t;
  return RecordPtr(r);
}

// ProcessShortcodes as templates call it: with a registry record (.Tmpl).
Error processShortcodesWith(Page& p, const Value& registry) {
  const vorn::Type* t = TemplateRecord::RecordType();
  // The check has to come before the As call below, since a template can pass any value here. A
  // wrong type becomes an error that names the type received.
  if (registry.type() != t && registry.type() != types::PointerTo(t)) {
    return Error("ProcessShortcodes needs a template registry, got " + TypeName(registry));
  }
  p.ProcessShortcodes(registry.As<TemplateRecord>()->tmpl);
  return Error();
}

}  // namespace

const vorn::Type* Page::RecordType() {
  // Own members are found before embedded ones, so Params, Param, Ref and the paginator entries
  // registered here win over those of Node. They need their own entries because the Node ones are
  // bound to the Node versions. The page's views and the small record types are built during this
  // call, so none of them may ask for the page type in turn.
  static const vorn::Type* t =
      RecordBuilder<Page>("vornlib.Page")
          .ComparedByIdentity()
          .FieldFn("Params", types::MapStringAny(), [](const Page& p) { return Value(p.Params); })
          .FieldFn("Content", types::HTML(), [](const Page& p) { return p.Content(); })
          .FieldFn("Summary", types::HTML(), [](const Page& p) { return p.Summary(); })
          .FieldFn("Aliases", types::ListOfString(), [](const Page& p) { return Value(p.Aliases); })
          .Field("Status", &Page::Status)
          .FieldFn("Images", types::ListOf(Image::RecordType()), [](const Page& p) { return Value(p.Images); })
          .FieldFn("Videos", types::ListOf(Video::RecordType()), [](const Page& p) { return Value(p.Videos); })
          .FieldFn("TableOfContents", types::HTML(), [](const Page& p) { return p.TableOfContents(); })
          .FieldFn("Truncated", types::Bool(), [](const Page& p) { return Value::Bool(p.Truncated()); })
          .Field("Draft", &Page::Draft)
          .Field("PublishDate", &Page::PublishDate)
          .FieldFn("Tmpl", types::Any(), [](const Page& p) { return templateValue(p.Tmpl); })
          .Field("Markup", &Page::Markup)
          .Field("Layout", &Page::Layout)
          .EmbedFn(PageMetaType(), view<&Page::PageMetaType>)
          .EmbedFn(SourceType(), view<&Page::SourceType>)
          .EmbedFn(PositionType(), view<&Page::PositionType>)
          .Embed<Node>()
          .Method("IsNode", &Page::IsNode)
          .Method("IsPage", &Page::IsPage)
          .Method("Param", &Page::Param)
          .Method("Authors", &Page::Authors)
          .Method("Author", &Page::Author)
          .Method("UniqueID", &Page::UniqueID)
          .Method("Section", &Page::Section)
          .Method("Type", &Page::Type)
          .Method("Extension", &Page::Extension)
          .Method("LinkTitle", &Page::LinkTitle)
          .Method("IsRenderable", &Page::IsRenderable)
          .Method("RawContent", &Page::RawContent)
          .Method("FullFilePath", &Page::FullFilePath)
          .Method("Ref", &Page::RefLink)
          .Method("RelRef", &Page::RelRefLink)
          .Method("GetParam", &Page::GetParam)
          .Method("IsDraft", &Page::IsDraft)
          .Method("IsFuture", &Page::IsFuture)
          .Method("ShouldBuild", &Page::ShouldBuild)
          .Method("Permalink", &Page::Permalink)
          .Method("RelPermalink", &Page::RelPermalink)
          .Method("TargetPath", &Page::TargetPath)
          .Method("Plain", &Page::Plain)
          .Method("PlainWords", &Page::PlainWords)
          .Method("Render", &Page::Render)
          .Method("ProcessShortcodes",
                  +[](const Page& p, Value registry) {
                    // Template methods receive a const page, yet this one rewrites the raw content
                    // and stores the shortcode texts, so the const is cast away; Convert does
                    // likewise. The page object itself must not be declared const.
                    return processShortcodesWith(const_cast<Page&>(p), registry);
                  })
          .Method("Convert", +[](const Page& p) { return const_cast<Page&>(p).Convert(); })
          .Method("Menus", &Page::Menus)
          .Method("HasMenuCurrent", &Page::HasMenuCurrent)
          .Method("IsMenuCurrent", &Page::IsMenuCurrent)
          .Method("Paginator", &Page::Paginator)
          .Method("Paginate", &Page::Paginate)
          .Build();
  return t;
}

}  // namespace vorn::vornlib
