// The outputs that are not content pages: taxonomy term pages (on worker
// tasks) with their pagers and feeds, the terms lists, the section lists,
// the home page with its pagers and feed, the not-found page and the
// sitemap. Each is a list node rendered through the writing operations of
// the render sequence.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "helpers/general.h"
#include "helpers/path.h"
#include "helpers/url.h"
#include "ombri/ombri.h"
#include "platform/conc/channel.h"
#include "platform/conc/wait_group.h"
#include "platform/conc/workers.h"
#include "platform/inflect/inflect.h"
#include "vornlib/internal.h"
#include "vornlib/pagination.h"
#include "vornlib/scratch.h"
#include "vornlib/site.h"

namespace vorn::vornlib {

namespace {

bool isWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The first letter of every word upper-cased; a word begins after a blank
// or after any other ASCII character that is no letter, digit or "_".
std::string titleWords(std::string_view s) {
  std::string out(s);
  bool at_start = true;
  for (char& ch : out) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (at_start && c >= 'a' && c <= 'z') ch = static_cast<char>(c - 'a' + 'A');
    at_start = c < 0x80 && !isWordChar(c);
  }
  return out;
}

std::string termTitle(std::string_view term) {
  if (ombri::GetBool("PreserveTaxonomyNames")) return helpers::FirstUpper(term);
  std::string t = titleWords(term);
  std::replace(t.begin(), t.end(), '-', ' ');
  return t;
}

// The key of a term or section in paths: sanitised also when the names
// are kept as written.
std::string pathKey(std::string_view stored) {
  if (ombri::GetBool("PreserveTaxonomyNames")) return helpers::MakePathSanitized(stored);
  return std::string(stored);
}

// A list's own page: its folder's index file, or the file of its name with
// ugly URLs. Spelled out, so that a name holding a "." ("v1.0") is never
// read as a file with an extension.
std::string listDestination(std::string_view base) {
  if (base.empty()) return "";
  if (ombri::GetBool("UglyURLs")) return std::string(base) + ".html";
  return std::string(base) + "/index.html";
}

void takeDatesOf(Node& n, const Page* p) {
  if (!p) return;
  n.Date = p->Date;
  n.Lastmod = p->Lastmod;
}

struct taxRenderInfo {
  std::string key;
  WeightedPages pages;
  std::string singular;
  std::string plural;
};

}  // namespace

// ---- the pieces every list shares ----------------------------------------------

namespace {

// The helper tasks that the pagers of all lists share. Lists rendered side
// by side (the term pages) would otherwise each start a full set, and
// hundreds of threads would contend for the machine's few cores.
std::atomic<int64_t> pager_helpers_busy{0};

// Up to wanted helpers, as many as are free, given back on every way out.
class PagerHelpers {
 public:
  explicit PagerHelpers(int64_t wanted) {
    const int64_t cap = 4 * getWorkerProcs();
    int64_t busy = pager_helpers_busy.load();
    while (true) {
      const int64_t got = std::clamp<int64_t>(cap - busy, 0, wanted);
      if (got == 0) break;
      if (pager_helpers_busy.compare_exchange_weak(busy, busy + got)) {
        count_ = got;
        break;
      }
    }
  }
  ~PagerHelpers() { pager_helpers_busy -= count_; }
  PagerHelpers(const PagerHelpers&) = delete;
  PagerHelpers& operator=(const PagerHelpers&) = delete;
  int64_t count() const { return count_; }

 private:
  int64_t count_ = 0;
};

// A list's pagers after its first page: the page-1 alias, then one node per
// further pager, rendered on worker tasks that take the pagers in order. A
// list of 10,000 pages has 1,000 pagers, which one task would render one
// after the other. on_error decides whether a failing pager ends the list
// (returns the error) or only reports it (returns none); it sees the errors
// in pager order, and once a pager's error ends the list no task starts a
// further pager.
Error writePagers(Site& s, const Node& first, std::string_view base,
                  const std::function<vorn::Ref<Node>()>& newNode, std::string_view description,
                  const std::vector<std::string>& layouts, const std::string& pager_format_base,
                  const std::function<Error(Error)>& on_error) {
  vorn::Ref<Pager> pager = first.pager();
  if (!pager) return Error();
  // The alias of pager 1 redirects to the list itself; its failure is not
  // reported.
  s.WriteDestAlias(helpers::PaginateAliasPath(base, 1), s.permalink(base.empty() ? "/" : base));
  const std::string paginate_path = ombri::GetString("paginatePath");
  const int64_t pagers = pager->p->numberOfPagers();
  if (pagers < 2) return Error();

  std::mutex mu;  // guards errors, stop_at and the calls of on_error
  std::map<int64_t, Error> errors;
  int64_t reported_to = 1;  // errors up to here went through on_error
  int64_t stop_at = pagers + 1;
  Error stop;
  std::atomic<int64_t> next{2};
  auto renderPager = [&](int64_t n) {
    vorn::Ref<Node> node = newNode();
    auto current = MakeRef<Pager>(n, pager->p);
    node->setPaginator(current);
    if (pager->p->TotalNumberOfElements() > 0) takeDatesOf(*node, current->page(0).first.get());
    std::string path = pager_format_base.empty()
                           ? "/" + paginate_path + "/" + std::to_string(n)
                           : "/" + pager_format_base + "/" + paginate_path + "/" + std::to_string(n);
    Error err = s.renderAndWritePage(description, path, Value(RecordPtr(node)), layouts);
    std::lock_guard lock(mu);
    if (err) errors[n] = err;
    // Report every error of the pagers done so far in order, so that the
    // first one that ends the list is the one of the lowest pager.
    errors.try_emplace(n);
    while (!errors.empty() && errors.begin()->first == reported_to + 1 && reported_to + 1 < stop_at) {
      Error e = errors.begin()->second;
      errors.erase(errors.begin());
      ++reported_to;
      if (e) {
        if (Error st = on_error(e)) {
          stop = st;
          stop_at = reported_to;
        }
      }
    }
  };
  auto worker = [&] {
    for (int64_t n = next++; n <= pagers; n = next++) {
      {
        std::lock_guard lock(mu);
        if (n > stop_at) return;
      }
      renderPager(n);
    }
  };
  const PagerHelpers spare(std::min<int64_t>(4 * getWorkerProcs(), pagers - 1) - 1);
  std::vector<Task> workers;
  for (int64_t i = 0; i < spare.count(); ++i) {
    workers.push_back(RunTask(worker, "pager renderer"));
  }
  worker();
  for (Task& t : workers) t.join();
  return stop;
}

}  // namespace

// ---- taxonomy term pages ------------------------------------------------------------

Error Site::RenderTaxonomiesLists() {
  const int tasks = 4 * getWorkerProcs();
  Channel<taxRenderInfo> records;
  Channel<Error> errors;
  std::vector<std::string> texts;
  WaitGroup wg;
  wg.Add(tasks);

  // The term's pages as templates see them are made once and shared by the
  // term's page and all of its pagers.
  auto newTaxonomyNode = [this](const taxRenderInfo& t, const Value& weighted, const Value& pages,
                                std::string& base) {
    std::string key = pathKey(t.key);
    base = t.plural + "/" + key;
    vorn::Ref<Node> n = NewNode();
    setURLs(*n, base);
    n->Title = termTitle(t.key);
    if (t.pages.size() > 0 && t.pages[0]) takeDatesOf(*n, t.pages[0]->Page.get());
    n->Data.Set(t.singular, weighted);
    n->Data.Set("Singular", Value::String(t.singular));
    n->Data.Set("Plural", Value::String(t.plural));
    n->Data.Set("Pages", pages);
    return n;
  };

  auto renderer = [&] {
    struct Done {
      WaitGroup& wg;
      ~Done() { wg.Done(); }
    } done{wg};
    while (std::optional<taxRenderInfo> t = records.Receive()) {
      try {
        std::string base;
        const Value weighted = t->pages.ToValue();
        const Value pages = t->pages.Pages().ToValue();
        vorn::Ref<Node> n = newTaxonomyNode(*t, weighted, pages, base);
        const std::string description = "taxonomy " + t->singular;
        const std::vector<std::string> layouts = appendThemeTemplates(
            {"taxonomy/" + t->singular + ".html", "indexes/" + t->singular + ".html",
             "_default/taxonomy.html", "_default/list.html"});
        if (Error err =
                renderAndWritePage(description, listDestination(base), RecordPtr(n), layouts)) {
          errors.Send(err);
          continue;
        }
        writePagers(
            *this, *n, base, [&] {
              std::string b;
              return newTaxonomyNode(*t, weighted, pages, b);
            }, description,
            layouts, base, [&](Error err) {
              errors.Send(err);
              return Error();
            });
        if (!ombri::GetBool("DisableRSS")) {
          const std::string feed = base + "/" + ombri::GetString("RSSUri");
          n->URLPath.URL = permalinkStr(feed);
          n->URLPath.Permalink = permalink(base);
          if (Error err = renderAndWriteXML(
                  description + " rss", feed, RecordPtr(n),
                  appendThemeTemplates({"taxonomy/" + t->singular + ".rss.xml", "_default/rss.xml",
                                        "rss.xml", "_internal/_default/rss.xml"}))) {
            errors.Send(err);
          }
        }
      } catch (...) {
        errors.Send(thrownError());
      }
    }
  };

  std::vector<Task> workers;
  for (int i = 0; i < tasks; ++i) workers.push_back(RunTask(renderer, "term renderer"));
  Task collector = RunTask(
      [&] {
        while (std::optional<Error> e = errors.Receive()) texts.push_back(e->message());
      },
      "term errors");
  for (const auto& [singular, plural] : ombri::GetStringMapString("Taxonomies")) {
    const Value* taxonomy = Taxonomies.Find(plural.AsString());
    if (!taxonomy || taxonomy->kind() != Kind::kMap) continue;
    for (const auto& [term, pages] : taxonomy->AsMap()) {
      records.Send(taxRenderInfo{term.AsString(), WeightedPages(pages.AsList()),
                                 singular.AsString(), plural.AsString()});
    }
  }
  records.Close();
  wg.Wait();
  errors.Close();
  for (Task& t : workers) t.join();
  collector.join();
  if (texts.empty()) return Error();
  return Error("Error(s) rendering taxonomies: " + joinLines(texts));
}

// ---- terms lists ----------------------------------------------------------------------

Error Site::RenderListsOfTaxonomyTerms() {
  for (const auto& [singular_value, plural_value] : ombri::GetStringMapString("Taxonomies")) {
    const std::string singular = singular_value.AsString();
    const std::string plural = plural_value.AsString();
    vorn::Ref<Node> n = NewNode();
    setURLs(*n, plural);
    n->Title = titleWords(plural);
    Value terms = Taxonomies.Get(plural);
    if (terms.IsAbsent()) terms = Value(Map(TaxonomyType()));
    n->Data.Set("Singular", Value::String(singular));
    n->Data.Set("Plural", Value::String(plural));
    n->Data.Set("Terms", terms);
    n->Data.Set("OrderedIndex", terms);
    n->Data.Set("Index", terms);
    const std::vector<std::string> layouts = appendThemeTemplates(
        {"taxonomy/" + singular + ".terms.html", "_default/terms.html", "indexes/indexes.html"});
    if (!layoutExists(layouts)) continue;
    if (Error err = renderAndWritePage("taxonomy terms for " + singular, plural + "/index.html",
                                       RecordPtr(n), layouts)) {
      return err;
    }
  }
  return Error();
}

// ---- section lists ----------------------------------------------------------------------

Error Site::RenderSectionLists() {
  const bool preserve = ombri::GetBool("PreserveTaxonomyNames");
  for (const auto& [key_value, pages_value] : Sections) {
    const std::string stored = key_value.AsString();
    WeightedPages pages(pages_value.AsList());
    const Page* first = pages.size() > 0 && pages[0] ? pages[0]->Page.get() : nullptr;
    std::string display = preserve ? stored : (first && first->Source.File ? first->Source.File->Section() : stored);
    std::string title = helpers::FirstUpper(display);
    if (ombri::GetBool("PluralizeListTitles")) title = inflect::Pluralize(title);
    const std::string key = pathKey(stored);

    const std::vector<std::string> layouts =
        appendThemeTemplates({"section/" + stored + ".html", "_default/section.html",
                              "_default/list.html", "indexes/" + stored + ".html",
                              "_default/indexes.html"});
    // Made once: the list and every pager share the section's pages.
    const Value section_pages = pages.Pages().ToValue();
    auto newSectionListNode = [&] {
      vorn::Ref<Node> n = NewNode();
      setURLs(*n, key);
      n->Title = title;
      takeDatesOf(*n, first);
      n->Data.Set("Pages", section_pages);
      return n;
    };
    const std::string description = "section " + key;
    vorn::Ref<Node> n = newSectionListNode();
    if (Error err = renderAndWritePage(description, listDestination(key), RecordPtr(n), layouts)) {
      return err;
    }
    if (Error err = writePagers(*this, *n, key, newSectionListNode, description, layouts, key,
                                [](Error e) { return e; })) {
      return err;
    }
    if (!ombri::GetBool("DisableRSS") && !key.empty()) {
      const std::string feed = key + "/" + ombri::GetString("RSSUri");
      n->URLPath.URL = permalinkStr(feed);
      n->URLPath.Permalink = permalink(key);
      if (Error err = renderAndWriteXML(
              description + " rss", feed, RecordPtr(n),
              appendThemeTemplates({"section/" + key + ".rss.xml", "_default/rss.xml", "rss.xml",
                                    "_internal/_default/rss.xml"}))) {
        return err;
      }
    }
  }
  return Error();
}

// ---- home page, feed and not-found page ------------------------------------------------------

Error Site::RenderHomePage() {
  auto newHomeNode = [this] {
    vorn::Ref<Node> n = NewNode();
    setURLs(*n, "/");
    n->Title = Info->Title;
    n->IsHome = true;
    n->Data.Set("Pages", Pages.ToValue());
    return n;
  };
  const std::vector<std::string> layouts =
      appendThemeTemplates({"index.html", "_default/list.html"});
  vorn::Ref<Node> n = newHomeNode();
  if (Error err = renderAndWritePage("homepage", "/", RecordPtr(n), layouts)) return err;
  if (Error err = writePagers(*this, *n, "", newHomeNode, "homepage", layouts, "",
                              [](Error e) { return e; })) {
    return err;
  }

  if (!ombri::GetBool("DisableRSS")) {
    const std::string feed = ombri::GetString("RSSUri");
    n->URLPath.URL = permalinkStr(feed);
    n->Title = "";
    n->Data.Set("Pages", Pages.Limit(50).ToValue());
    if (!Pages.empty()) takeDatesOf(*n, Pages[0]);
    if (Error err = renderAndWriteXML(
            "homepage rss", feed, RecordPtr(n),
            appendThemeTemplates({"rss.xml", "_default/rss.xml", "_internal/_default/rss.xml"}))) {
      return err;
    }
  }

  // The not-found page reuses the node, with a scratchpad of its own.
  n->URLPath.URL = helpers::URLize("404.html");
  n->IsHome = false;
  n->Title = "404 Page not found";
  n->URLPath.Permalink = permalink("404.html");
  n->resetScratch();
  return renderAndWritePage("404 page", "404.html", RecordPtr(n), appendThemeTemplates({"404.html"}));
}

// ---- sitemap ----------------------------------------------------------------------------

Error Site::RenderSitemap() {
  if (ombri::GetBool("DisableSitemap")) return Error();
  vorn::Ref<vornlib::Sitemap> defaults = parseSitemap(ombri::GetStringMap("Sitemap"));

  vornlib::Pages entries;
  auto home = MakeRef<Page>();
  home->Date = Info->LastChange;
  home->Lastmod = Info->LastChange;
  home->Site = Info;
  home->URLPath.URL = "/";
  home->Sitemap->Priority = 0;
  entries.push_back(home);
  for (size_t i = 0; i < Pages.size(); ++i) entries.push_back(Pages.at(i));
  for (size_t i = 0; i < entries.size(); ++i) {
    vornlib::Sitemap& own = *entries[i]->Sitemap;
    if (own.ChangeFreq.empty()) own.ChangeFreq = defaults->ChangeFreq;
    if (own.Priority == -1) own.Priority = defaults->Priority;
  }

  vorn::Ref<Node> n = NewNode();
  n->Data.Set("Pages", entries.ToValue());
  Error err = renderAndWriteXML(
      "sitemap", "sitemap.xml", RecordPtr(n),
      appendThemeTemplates({"sitemap.xml", "_default/sitemap.xml", "_internal/_default/sitemap.xml"}));
  home->releaseLinks();
  return err;
}

}  // namespace vorn::vornlib
