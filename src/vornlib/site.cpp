// The site record and the build sequence: initialising the record, the
// templates, the data folders, reading and converting the content (the
// pipeline), linking pages to their neighbours and assembling menus,
// taxonomies and sections; and the summary of a build.
#include "vornlib/site.h"

#include <cstdio>
#include <string>

#include "helpers/path.h"
#include "helpers/url.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/conc/workers.h"
#include "platform/path/path.h"
#include "tpl/tpl.h"
#include "vornfs/vornfs.h"
#include "vornlib/permalinks.h"

namespace vorn::vornlib {

namespace {

// The timer starts with the program: the first build's first step is
// measured from start-up.
[[maybe_unused]] lapso::B* const kStartTimer = DefaultTimer();

}  // namespace

lapso::B* DefaultTimer() {
  static lapso::B* const timer = lapso::Initalize().release();
  return timer;
}

int getWorkerProcs() { return WorkerCount(); }

Site::Site()
    : Taxonomies(TaxonomyListType()),
      Sections(TaxonomyType()),
      Info(MakeRef<SiteInfo>()),
      Menus(MenusType()) {}

// Pages, nodes and the site information point at each other (the site's
// page list, each page's site, neighbours, scratchpads, menus that hold
// entries of pages): the links are cut here so that the build's records
// are freed with the record that made them.
Site::~Site() {
  for (size_t i = 0; i < Pages.size(); ++i) {
    if (Page* p = Pages[i]) p->releaseLinks();
  }
  if (Info) Info->releaseLinks();
  Menus.Clear();
  Taxonomies.Clear();
  Sections.Clear();
}

bool Site::hasTheme() const { return !ombri::GetString("theme").empty(); }

std::string Site::absContentDir() const { return helpers::AbsPathify(ombri::GetString("ContentDir")); }
std::string Site::absLayoutDir() const { return helpers::AbsPathify(ombri::GetString("LayoutDir")); }
std::string Site::absDataDir() const { return helpers::AbsPathify(ombri::GetString("DataDir")); }
std::string Site::absPublishDir() const { return helpers::AbsPathify(ombri::GetString("PublishDir")); }
std::string Site::absThemeDir() const {
  return helpers::AbsPathify("themes/" + ombri::GetString("theme"));
}

void Site::timerStep(std::string_view step) {
  if (!timer) timer = DefaultTimer();
  lapso::B::Step(timer, step);
}

Error Site::addTemplate(std::string_view name, std::string_view tpl) {
  return Tmpl->AddTemplate(name, tpl);
}

void Site::checkDescriptions() {
  for (size_t i = 0; i < Pages.size(); ++i) {
    const Page* p = Pages[i];
    if (p->Description.size() < 60) {
      notewarden::FEEDBACK.Println(p->Source.File ? p->Source.File->Path() + " " : " ");
    }
  }
}

// ---- the build --------------------------------------------------------------------

Error Site::Build() {
  if (Error err = Process()) return err;
  Error err = Render();
  if (!err) return Error();
  notewarden::ERROR.Printf("Error rendering site: %s\nAvailable templates:\n", err);
  for (const tpl::EngineTemplate& t : Tmpl->Templates()) {
    notewarden::ERROR.Printf("\t%s\n", t.Name());
  }
  return err;
}

Error Site::Process() {
  if (Error err = initialize()) return err;
  prepTemplates();
  Tmpl->PrintErrors();
  timerStep("initialize & template prep");

  source::Filesystem site_data(absDataDir());
  std::vector<source::Input*> data_sources{&site_data};
  std::unique_ptr<source::Filesystem> theme_data;
  if (hasTheme()) {
    if (auto [dir, err] = helpers::GetThemeDataDirPath(); !err) {
      theme_data = std::make_unique<source::Filesystem>(dir);
      data_sources.push_back(theme_data.get());
    }
  }
  if (Error err = loadData(data_sources)) return err;
  timerStep("load data");

  if (Error err = CreatePages()) return err;
  setupPrevNext();
  timerStep("import pages");

  BuildSiteMeta();
  timerStep("build taxonomies");
  return Error();
}

void Site::Analyze() {
  // The build plan is printed from what was processed, whatever the
  // processing gave.
  (void)Process();
  std::string plan;
  (void)ShowPlan(plan);
  std::fwrite(plan.data(), 1, plan.size(), stdout);
  std::fflush(stdout);
}

Error Site::Initialise() { return initialize(); }

Error Site::initialize() {
  if (Error err = checkDirectories()) return err;
  // A static folder inside the content folder is not content. Cleaning
  // drops the trailing "/", so the walk's comparison of folder paths
  // matches the static folder itself.
  Source = std::make_unique<source::Filesystem>(
      absContentDir(), std::vector<std::string>{path::Clean(
                           helpers::AbsPathify(ombri::GetString("StaticDir")) + "/")});
  Menus = Map(MenusType());
  initializeSiteInfo();
  return Error();
}

Error Site::checkDirectories() {
  const std::string dir = absContentDir();
  auto [exists, err] = helpers::DirExists(dir, *vornfs::SourceFs());
  if (err || !exists) {
    return Error("No source directory found, expecting to find it at " + dir);
  }
  return Error();
}

void Site::initializeSiteInfo() {
  auto info = MakeRef<SiteInfo>();
  info->BaseURL =
      Value::OfString(types::URL(), helpers::SanitizeURLKeepTrailingSlash(ombri::GetString("BaseURL")));
  Map social = ombri::GetStringMapString("social");
  for (const auto& [k, v] : social) info->Social.Set(k, v);
  // The site's own list and maps: templates see them as they fill.
  info->Pages = Pages;
  info->Menus = Menus;
  info->Data = Data;
  info->Title = ombri::GetString("Title");
  info->RSSLink = helpers::MakePermalink(info->BaseURL.AsString(),
                                         helpers::URLize(ombri::GetString("RSSUri")))
                      .first.String();
  if (Map author = ombri::GetStringMap("author"); !author.IsNil()) info->Author = author;
  info->LanguageCode = ombri::GetString("languagecode");
  info->DisqusShortname = ombri::GetString("DisqusShortname");
  info->GoogleAnalytics = ombri::GetString("GoogleAnalytics");
  info->Copyright = ombri::GetString("copyright");
  for (const auto& [section, pattern] : ombri::GetStringMapString("Permalinks")) {
    info->Permalinks.Set(section, Value::OfString(PathPatternType(), pattern.AsString()));
  }
  if (Map params = ombri::GetStringMap("Params"); !params.IsNil()) info->Params = params;
  info->BuildDrafts = ombri::GetBool("BuildDrafts");
  info->canonifyURLs = ombri::GetBool("CanonifyURLs");
  info->preserveTaxonomyNames = ombri::GetBool("PreserveTaxonomyNames");
  if (Info) Info->releaseLinks();
  Info = std::move(info);
}

void Site::prepTemplates() {
  Tmpl = tpl::InitializeT();
  // Sorted copies of an earlier build's pages must not answer this one.
  ResetPageCaches();
  Tmpl->LoadTemplates(absLayoutDir());
  if (hasTheme()) Tmpl->LoadTemplatesWithPrefix(absThemeDir() + "/layouts", "theme");
}

void Site::setupPrevNext() {
  const size_t n = Pages.size();
  for (size_t i = 0; i < n; ++i) {
    Page* p = Pages[i];
    p->Position.Next = i + 1 < n ? Pages.at(i + 1) : vorn::Ref<Page>();
    p->Position.Prev = i > 0 ? Pages.at(i - 1) : vorn::Ref<Page>();
  }
}

// ---- the summary ---------------------------------------------------------------------

namespace {

// "0 draft content", else "N of M drafts rendered" in its singular and
// plural forms; the same shape for future content.
std::string countLine(int64_t count, bool built, const char* none, const char* one,
                      const char* many) {
  if (count == 0) return none;
  std::string head = (built ? std::to_string(count) : std::string("0")) + " of ";
  if (count == 1) return head + one;
  return head + std::to_string(count) + " " + many;
}

}  // namespace

void Site::Stats() {
  notewarden::FEEDBACK.Println(countLine(draftCount, ombri::GetBool("BuildDrafts"),
                                         "0 draft content", "1 draft rendered", "drafts rendered"));
  notewarden::FEEDBACK.Println(countLine(futureCount, ombri::GetBool("BuildFuture"),
                                         "0 future content", "1 future rendered",
                                         "future rendered"));
  notewarden::FEEDBACK.Printf("%d pages created\n", static_cast<int64_t>(Pages.size()));
  notewarden::FEEDBACK.Printf("%d paginator pages created\n", Info->paginationPageCount());
  for (const auto& [singular, plural] : ombri::GetStringMapString("Taxonomies")) {
    (void)singular;
    const Value* taxonomy = Taxonomies.Find(plural.AsString());
    int64_t terms = taxonomy ? static_cast<int64_t>(taxonomy->Len()) : 0;
    notewarden::FEEDBACK.Printf("%d %s created\n", terms, plural.AsString());
  }
}

}  // namespace vorn::vornlib
