// The page and node records: what every rendered page of a site is to its
// templates.
//
// `Node` holds what every output page has (titles, dates, URLs, the site,
// the feed link, the pager, the scratchpad); list pages (home, sections,
// taxonomy terms) are bare nodes. `Page` is one content file: a Node with
// its source file, its front matter, its converted content and its place in
// the page lists. Templates reach both by member name through the record
// types registered in page.cpp: methods before fields, a record's own
// members before those it embeds (Page embeds PageMeta, Source with the
// source File, Position and Node; Node embeds URLPath).
//
// Ownership: pages, nodes and every record that points at them are shared
// by reference count (vorn::Ref). Links that make cycles (a page's Site and
// neighbours, a scratchpad that holds pages) are cut by `releaseLinks` when
// the build that made them ends, so a build's pages are freed with it.
//
// Threads: a page is filled by one reading task, converted by one
// converting task, then read by any number of render tasks. The converted
// values (content, summary, table of contents, counts, raw content with
// placeholders, shortcode outputs) are published under the page's own lock,
// so a reader sees a value before conversion or after, never half of one.
// Values built on first use (plain text, renderer options, menus, pager,
// scratchpad) are built once under run-once guards. Everything else is
// written before the page is shared and only read afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/content_renderer.h"
#include "helpers/reader.h"
#include "platform/conc/once.h"
#include "platform/error/error.h"
#include "platform/time/time.h"
#include "platform/url/url.h"
#include "platform/value/record.h"
#include "platform/value/value.h"
#include "source/file.h"
#include "vornlib/sitemap.h"

namespace vorn::tpl {
class Template;
}

namespace vorn::vornlib {

class SiteInfo;
class Pager;
class Scratch;
class MenuEntry;
class Page;

// A trusted-HTML text (template.HTML).
inline Value Html(std::string s) { return Value::OfString(types::HTML(), std::move(s)); }

// ---- small records ---------------------------------------------------------

class Image : public Object {
 public:
  std::string URL, Title, Caption, AltText, GeoLocation, License;
  static const Type* RecordType();
};

class Video : public Object {
 public:
  std::string ThumbnailLoc, Title, Description, ContentLoc, PlayerLoc, Duration, ExpirationDate,
      Rating, ViewCount, PublicationDate, FamilyFriendly, Restriction, GalleryLoc, Price,
      RequiresSubscription, Uploader, Live;
  static const Type* RecordType();
};

// One site author.
class Author : public Object {
 public:
  Map Social = Map(types::MapStringString());
  static const Type* RecordType();
};
// vornlib.AuthorList: map[string]vornlib.Author.
const Type* AuthorListType();

// The build record: one program-wide value, made on first use.
class VornInfo : public Object {
 public:
  std::string Version;
  Value Generator;  // template.HTML
  std::string CommitHash;
  std::string BuildDate;
  static const Type* RecordType();
};

// Set by the program's build (empty otherwise); the version command fills
// BuildDate later. The VornInfo record keeps what it copied when it was made.
extern std::string CommitHash;
extern std::string BuildDate;

const vorn::Ref<VornInfo>& vornInfo();

// ---- Node --------------------------------------------------------------------

class Node : public Object {
 public:
  // The embedded URLPath record: set on list nodes by the build; on pages
  // only URL and Slug, from front matter.
  struct URLPathFields {
    std::string URL;
    std::string Permalink;
    std::string Slug;
    std::string Section;
  };

  Value RSSLink = Html("");  // template.HTML
  vorn::Ref<SiteInfo> Site;
  Map Data = Map(types::MapStringAny());
  std::string Title;
  std::string Description;
  List Keywords = List(types::ListOfString());
  Map Params = Map(types::MapStringAny());  // list nodes; a page has its own
  Time Date;
  Time Lastmod;
  vorn::Ref<vornlib::Sitemap> Sitemap = MakeRef<vornlib::Sitemap>();
  URLPathFields URLPath;
  bool IsHome = false;

  ~Node() override;

  // ---- template operations (registered as named in the comments) ----
  Time Now() const;
  // "Param": the site parameter of the key converted to text.
  Result<Value> Param(const Value& key) const;
  Value Vorn() const;     // "Vorn": the VornInfo record
  Value RSSlink() const;  // "RSSlink": RSSLink
  // "Ref" / "RelRef": SiteInfo's resolution with no calling page.
  Result<std::string> RefLink(std::string ref) const;
  Result<std::string> RelRefLink(std::string ref) const;
  // "Scratch": the node's scratchpad, made once on first use.
  Value ScratchPad() const;
  vorn::Ref<vornlib::Scratch> scratch() const;
  // Gives the node a new empty scratchpad (a list node that is rendered
  // again as another page); only while no template runs on the node.
  void resetScratch();
  // "Paginator" / "Paginate" (pagination.cpp): the first pager and an error.
  Result<Value> Paginator(std::span<const Value> options) const;
  Result<Value> Paginate(const Value& seq, std::span<const Value> options) const;
  // "HasMenuCurrent" / "IsMenuCurrent" (menus.cpp); entry is a *MenuEntry.
  bool HasMenuCurrent(std::string menu, const Value& entry) const;
  bool IsMenuCurrent(std::string menu, const Value& entry) const;
  bool isSameAsDescendantMenu(const MenuEntry& entry, const MenuEntry& parent) const;

  // ---- pagination state (pagination.cpp) ----
  // The first pager, or null; the renderer sets it on the nodes of pagers
  // 2 and later before they render.
  vorn::Ref<vornlib::Pager> pager() const;
  void setPaginator(vorn::Ref<vornlib::Pager> p);

  // Cuts the links that can form reference cycles (site, scratchpad,
  // pager); called when the build that made the node ends.
  virtual void releaseLinks();

  static const Type* RecordType();
  static const Type* URLPathType();

 protected:
  mutable OnceGuard paginatorInit;
  mutable std::mutex paginatorMu_;  // guards paginator_
  mutable vorn::Ref<vornlib::Pager> paginator_;
  mutable OnceGuard scratchInit;
  mutable vorn::Ref<vornlib::Scratch> scratch_;

  friend class PaginationAccess;
};

// A new, empty list node.
vorn::Ref<Node> NewNode();

// ---- Page --------------------------------------------------------------------

class Page : public Node {
 public:
  // The embedded Source record: the bytes a save writes, and the source file.
  struct SourceFields {
    std::string Frontmatter;
    std::string Content;
    source::FilePtr File;
  };
  // The embedded Position record: neighbours set by the build.
  struct PositionFields {
    vorn::Ref<Page> Prev;
    vorn::Ref<Page> Next;
    vorn::Ref<Page> PrevInSection;
    vorn::Ref<Page> NextInSection;
  };

  // ---- fields filled by reading (page_front_matter.cpp) ----
  Map Params = Map(types::MapStringAny());  // lower-cased keys
  List Aliases = List(types::ListOfString());
  std::string Status;
  List Images;  // []vornlib.Image, never filled
  List Videos;  // []vornlib.Video, never filled
  bool Draft = false;
  Time PublishDate;
  std::shared_ptr<tpl::Template> Tmpl;
  std::string Markup;
  std::string extension;
  std::string contentType;
  bool renderable = false;
  std::string Layout;
  std::string linkTitle;
  std::string frontmatter;  // raw, delimiters included
  int64_t Weight = 0;       // PageMeta.Weight
  SourceFields Source;
  PositionFields Position;
  bool isCJKLanguage = false;

  Page();
  ~Page() override;

  // ---- converted values, published under the page's lock ----
  Value Content() const;          // template.HTML
  Value Summary() const;          // template.HTML
  Value TableOfContents() const;  // template.HTML
  bool Truncated() const;
  int64_t WordCount() const;
  int64_t FuzzyWordCount() const;
  int64_t ReadingTime() const;
  // The body as read; placeholders in place of shortcodes once processed.
  std::string rawContent() const;
  std::map<std::string, std::string> contentShortCodes() const;
  // Whether the conversion has set the content.
  bool contentConverted() const;

  void setRawContent(std::string raw);
  void setContentShortCodes(std::map<std::string, std::string> m);
  // Sets the rendered body (marks the content converted).
  void storeContent(std::string html);
  void storeTableOfContents(std::string html);
  void storeSummary(std::string html, bool truncated);
  void storeCounts(int64_t words, int64_t fuzzy_words, int64_t reading_time);

  // ---- template operations (page.cpp unless noted) ----
  bool IsNode() const { return false; }
  bool IsPage() const { return true; }
  Result<Value> Param(const Value& key) const;
  Map Authors() const;  // map[string]vornlib.Author
  Value Author() const;
  std::string UniqueID() const;
  std::string Section() const;
  std::string Type() const;
  std::string Extension() const;
  std::string LinkTitle() const;
  bool IsRenderable() const { return renderable; }
  std::string RawContent() const { return rawContent(); }
  std::string FullFilePath() const;
  Result<std::string> RefLink(std::string ref) const;
  Result<std::string> RelRefLink(std::string ref) const;
  Result<Value> Paginator(std::span<const Value> options) const;  // always an error
  Result<Value> Paginate(const Value& seq, std::span<const Value> options) const;

  // page_front_matter.cpp
  Value GetParam(std::string key) const;
  Value getParam(std::string_view key, bool stringToLower) const;
  bool IsDraft() const { return Draft; }
  bool IsFuture() const;
  bool ShouldBuild() const;
  Result<int64_t> ReadFrom(helpers::Reader& r);
  void SetSourceContent(std::string content);
  Error SetSourceMetaData(const Value& in, char32_t mark);
  Error SaveSource();
  Error SaveSourceAs(std::string_view path);
  Error SafeSaveSourceAs(std::string_view path);

  // page_urls.cpp
  Result<std::string> Permalink() const;
  Result<std::string> RelPermalink() const;
  std::string TargetPath() const;
  Result<url::URL> permalink() const;
  Result<url::URL> computePermalink(const Value* pattern) const;
  // The layout candidates; the first of `layout` when given, else "single"
  // (a front-matter layout wins over both).
  std::vector<std::string> layouts(std::span<const std::string> layout = {}) const;

  // shortcodes.cpp: the shortcodes of the raw content become placeholders,
  // their rendered texts are kept for the substitution after rendering.
  void ProcessShortcodes(const std::shared_ptr<tpl::Template>& t);
  // handlers.cpp: converts the page with the handler of its markup and the
  // current template registry, then sets the summary and the counts.
  Error Convert();

  // page_content.cpp
  std::string Plain() const;
  List PlainWords() const;  // []string
  const std::string& plainText() const;  // the kept plain text; only once converted
  template <typename F>
  auto withPlain(F&& f) const;
  Value Render(std::span<const Value> layout) const;  // template.HTML
  vorn::Ref<helpers::Scrivane> getRenderingConfig() const;
  std::string guessMarkupType() const;
  std::string renderBytes(std::string_view content) const;
  std::string renderContent(std::string_view content) const;
  void setSummary();
  void analyzePage();
  // setSummary then analyzePage, the plain text made once for both.
  void summarizeAndCount();
  void summaryFromPlain(std::string_view plain);
  void countsFromPlain(std::string_view plain);
  int64_t lineNumRawContentStart() const;

  // menus.cpp
  Map Menus() const;  // vornlib.PageMenus
  bool HasMenuCurrent(std::string menu, const Value& entry) const;
  bool IsMenuCurrent(std::string menu, const Value& entry) const;

  void releaseLinks() override;

  // (vorn::Type: the member Type() hides the name inside the class.)
  static const vorn::Type* RecordType();
  static const vorn::Type* PageMetaType();
  static const vorn::Type* SourceType();
  static const vorn::Type* PositionType();

 private:
  Error applyFrontMatter(const Map& metadata);

  // The last permalink computed without a section pattern and the inputs it
  // came from: templates ask for a page's permalink many times a build.
  struct permalinkMemo {
    bool valid = false;
    std::vector<std::string> inputs;
    url::URL link;
    std::string text;  // link.String()
  };
  // The remembered link when its inputs are unchanged (text too when asked).
  bool rememberedPermalink(const std::vector<std::string_view>& inputs, url::URL* link,
                           std::string* text) const;
  // The inputs of a link made without a section pattern, as views of the
  // page's and settings' own texts (scratch holds those made on the spot).
  std::vector<std::string_view> permalinkInputs(std::array<std::string, 3>& scratch) const;
  mutable std::mutex permalinkMu_;  // guards permalinkMemo_
  mutable permalinkMemo permalinkMemo_;

  mutable std::mutex mu_;  // guards the converted values below
  Value content_ = Html("");
  Value summary_ = Html("");
  Value tableOfContents_ = Html("");
  bool truncated_ = false;
  bool contentConverted_ = false;
  int64_t wordCount_ = 0;
  int64_t fuzzyWordCount_ = 0;
  int64_t readingTime_ = 0;
  std::string rawContent_;
  std::map<std::string, std::string> contentShortCodes_;

  mutable OnceGuard plainInit;
  mutable std::string plain_;
  mutable OnceGuard plainWordsInit;  // the word list is made only when asked for
  mutable List plainWords_;
  mutable OnceGuard renderingConfigInit;
  mutable vorn::Ref<helpers::Scrivane> renderingConfig_;
  mutable OnceGuard pageMenusInit;
  mutable Map pageMenus_;
};

// What templates see of a template registry (a page's Tmpl): a record that
// holds it, which ProcessShortcodes takes back.
class TemplateRecord : public Object {
 public:
  std::shared_ptr<tpl::Template> tmpl;
  static const vorn::Type* RecordType();
};

// A page value as templates get it (*vornlib.Page).
inline Value PageValue(const vorn::Ref<Page>& p) { return RecordPtr(p); }
// The page behind a *vornlib.Page value, or null for anything else.
Page* AsPage(const Value& v);
// The node behind a *vornlib.Node or *vornlib.Page value, or null.
Node* AsNode(const Value& v);

// "Zero length page name" for an empty name; else a new page for the source
// path, with empty parameters and no contents reader.
Result<vorn::Ref<Page>> NewPage(std::string_view name);

// "both draft and published parameters were found in page's frontmatter"
extern const Error ErrHasDraftAndPublished;

// The layout candidates for a type and a layout name (page_urls.cpp).
std::vector<std::string> layouts(std::string_view type, std::string_view layout);

}  // namespace vorn::vornlib
