// SiteInfo: the site as templates see it (.Site).
//
// The build fills it once before reading pages (the settings it copies) and
// sets the assembled parts (taxonomies, sections, last change) before
// rendering; afterwards render tasks only read it, apart from the pager
// counter, which is atomic. Pages, Menus and Data share the storage of the
// site's own lists and maps, so templates see them once they are filled.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/time/time.h"
#include "platform/value/record.h"
#include "vornlib/menus.h"
#include "vornlib/page.h"
#include "vornlib/pages.h"

namespace vorn::vornlib {

class SiteInfo : public Object {
 public:
  Value BaseURL = Value::OfString(types::URL(), "");  // template.URL
  Value Taxonomies;                                   // vornlib.TaxonomyList, absent until assembled
  Map Authors = Map(AuthorListType());                // never filled
  Map Social;                                         // vornlib.SiteSocial (text to text)
  Value Sections;                                     // vornlib.Taxonomy, absent until assembled
  vornlib::Pages Pages;                               // the site's page list (shared storage)
  List Files = List(types::ListOfAny());              // never filled
  Map Menus;                                          // vornlib.Menus (shared storage)
  std::string Title;
  std::string RSSLink;
  Map Author = Map(types::MapStringAny());
  std::string LanguageCode;
  std::string DisqusShortname;
  std::string GoogleAnalytics;
  std::string Copyright;
  Time LastChange;
  Map Permalinks;  // vornlib.PermalinkOverrides
  Map Params = Map(types::MapStringAny());
  bool BuildDrafts = false;
  bool canonifyURLs = false;
  bool preserveTaxonomyNames = false;
  Map Data = Map(types::MapStringAny());  // the site's data (shared storage)

  SiteInfo();

  // Template operations.
  // A site parameter of the lower-cased name, normalised by kind.
  Value GetParam(std::string key) const;
  // "Ref" / "RelRef": the page is a *vornlib.Page value or absent.
  Result<std::string> RefLink(std::string ref, const Value& page) const;
  Result<std::string> RelRefLink(std::string ref, const Value& page) const;

  Result<std::string> refLink(std::string_view ref, const Page* page, bool relative) const;
  void addToPaginationPageCount(uint64_t n) { paginationPageCount_.fetch_add(n); }
  uint64_t paginationPageCount() const { return paginationPageCount_.load(); }
  std::string createNodeMenuEntryURL(std::string_view in) const;

  // Cuts the links to the site's pages and menus (the end of a build).
  void releaseLinks();

  // The Markdown options of the settings, made on first use and shared by
  // every page that sets none of its own.
  vorn::Ref<helpers::Scrivane> renderingDefaults() const;

  static const Type* RecordType();

 private:
  std::atomic<uint64_t> paginationPageCount_{0};
  mutable OnceGuard renderingDefaultsInit_;
  mutable vorn::Ref<helpers::Scrivane> renderingDefaults_;
};

}  // namespace vorn::vornlib
