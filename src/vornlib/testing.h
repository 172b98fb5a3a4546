// Helpers for the vornlib tests: a site with pages of given source paths,
// small page lists, running template texts over records, and the capture
// of log lines.
#pragma once

#include <string>
#include <string_view>

#include "ombri/ombri.h"
#include "platform/template/template.h"
#include "source/file.h"
#include "tpl/log_capture_testing.h"
#include "tpl/template_testing.h"
#include "vornlib/page.h"
#include "vornlib/pages.h"
#include "vornlib/site_info.h"
#include "vornlib/taxonomy.h"

namespace vorn::vornlib::testing {

using tpl::testing::Anys;
using tpl::testing::Ints;
using tpl::testing::LogCapture;
using tpl::testing::RunTemplate;
using tpl::testing::Strings;

inline constexpr const char* kBaseURL = "http://example.org/";

// A site titled "Site" at kBaseURL, as rendering sees it: with the settings
// of page URLs ("BaseURL" too, which the URL functions read; pretty URLs
// ending in "/" for "index.html") and an empty list of taxonomies.
inline Ref<SiteInfo> NewTestSite() {
  ombri::Set("BaseURL", Value::String(kBaseURL));
  ombri::Set("DefaultExtension", Value::String("html"));
  ombri::Set("UglyURLs", Value::Bool(false));
  ombri::Set("CanonifyURLs", Value::Bool(false));
  auto site = MakeRef<SiteInfo>();
  site->Title = "Site";
  site->BaseURL = Value::OfString(types::URL(), kBaseURL);
  site->Taxonomies = Value(Map(TaxonomyListType()));
  return site;
}

// A page of the site read from the source path (relative to the content
// folder), with a title; it is not added to the site's pages.
inline Ref<Page> NewSitePage(const Ref<SiteInfo>& site, std::string_view path,
                             std::string title) {
  auto p = MakeRef<Page>();
  p->Source.File = source::NewFile(path);
  p->Title = std::move(title);
  p->Site = site;
  return p;
}

// Sets text entries in a map with text keys and values.
inline void SetTexts(Map& m, std::initializer_list<std::pair<const char*, const char*>> entries) {
  for (const auto& [k, v] : entries) m.Set(k, Value::String(v));
}

// A list of texts held as dynamic values ([]interface {}), as front matter
// gives them.
inline Value AnyTexts(std::initializer_list<const char*> items) {
  List l(types::ListOfAny());
  for (const char* s : items) l.push_back(Value::String(s));
  return Value(l);
}

// ---- small page lists ----

inline Time At(int year, int month, int day, int sec = 0, int nsec = 0,
               const Location* loc = nullptr) {
  return Time::Date(year, month, day, 12, 0, sec, nsec, loc);
}

inline vorn::Ref<Page> NewTestPage(std::string path, std::string title, int64_t weight = 0,
                                   Time date = Time()) {
  auto p = MakeRef<Page>();
  p->Source.File = source::NewFile(path);
  p->Title = std::move(title);
  p->Weight = weight;
  p->Date = date;
  return p;
}

// The titles of a list, space-separated.
inline std::string Titles(const Pages& pages) {
  std::string out;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i) out += ' ';
    out += pages[i]->Title;
  }
  return out;
}

// Runs a template text over data with the bare engine (no function
// table): the output, or "ERROR: " and the whole message.
inline std::string Run(const std::string& text, const Value& data) {
  tmpl::Template t = tmpl::Template::New("t");
  if (Error err = t.Parse(text); err) return "PARSE ERROR: " + err.message();
  std::string out;
  if (Error err = t.Execute(out, data); err) return "ERROR: " + err.message();
  return out;
}

}  // namespace vorn::vornlib::testing
