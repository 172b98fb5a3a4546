// Site: the whole state of one build of one site folder, and the build
// sequence that fills it (Process: initialise, templates, data, the
// read-and-convert pipeline, neighbours, menus, taxonomies and sections).
//
// The commands make an empty Site (there is no constructor to call with
// arguments), set RunMode.Watching when they watch, and call Build (then
// Stats), Process alone, Analyze or Initialise. Every build uses a new
// record. When the record is destroyed it cuts the links between its pages,
// nodes and site information, so the build's pages are freed with it.
//
// Threads: everything here runs on the caller's task; the pipeline's worker
// tasks (pipeline.cpp) write only through its collecting tasks, and the
// render tasks only read. Errors come back as values.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bufferpool/buffer.h"
#include "helpers/reader.h"
#include "lapso/lapso.h"
#include "platform/conc/once.h"
#include "platform/error/error.h"
#include "source/file.h"
#include "source/filesystem.h"
#include "target/target.h"
#include "vornlib/menus.h"
#include "vornlib/page.h"
#include "vornlib/pages.h"
#include "vornlib/site_info.h"
#include "vornlib/taxonomy.h"

namespace vorn::tpl {
class Template;
}

namespace vorn::vornlib {

// The publishing targets of a site, made once.
struct targetList {
  std::unique_ptr<target::Output> Page;
  std::unique_ptr<target::Output> File;
  std::unique_ptr<target::AliasPublisher> Alias;
};

struct runmode {
  bool Watching = false;
};

class Site {
 public:
  Site();
  ~Site();
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

  vornlib::Pages Pages;                       // the pages that are built, default order
  std::vector<source::FilePtr> Files;         // source files that are not pages
  std::shared_ptr<tpl::Template> Tmpl;        // the build's template registry
  Map Taxonomies;                             // vornlib.TaxonomyList
  std::unique_ptr<source::Input> Source;      // the content folder's walker
  Map Sections;                               // vornlib.Taxonomy: section -> weighted pages
  vorn::Ref<SiteInfo> Info;                   // what templates see as .Site
  Map Menus;                                  // vornlib.Menus
  lapso::B* timer = nullptr;
  targetList Targets;
  OnceGuard targetListInit;
  runmode RunMode;
  int64_t draftCount = 0;
  int64_t futureCount = 0;
  Map Data = Map(types::MapStringAny());

  // ---- the build sequence (site.cpp) ----
  Error Build();
  Error Process();
  void Analyze();
  Error Initialise();
  void Stats();
  bool Running() const { return RunMode.Watching; }
  void timerStep(std::string_view step);
  Error addTemplate(std::string_view name, std::string_view tpl);
  void checkDescriptions();
  bool hasTheme() const;
  std::string absContentDir() const;
  std::string absLayoutDir() const;
  std::string absDataDir() const;
  std::string absPublishDir() const;
  std::string absThemeDir() const;

  Error initialize();
  Error checkDirectories();
  void initializeSiteInfo();
  void prepTemplates();
  void setupPrevNext();

  // The publishing targets, made once; and a plain file written through
  // the file target ("creating file:" at DEBUG), its error returned.
  void initTargetList();
  Error WriteDestFile(std::string_view path, helpers::Reader& reader);

  // ---- rendering (render.cpp) ----
  Error Render();
  Error RenderAliases();
  Error RenderPages();
  target::Output* PageTarget();
  target::Output* FileTarget();
  target::AliasPublisher* AliasTarget();
  Error WriteDestPage(std::string_view path, helpers::Reader& reader);
  Error WriteDestAlias(std::string_view path, std::string_view permalink);
  // Renders data through the first existing candidate and writes it:
  // HTML through the page target, XML (with its declaration) through the
  // file target, each through its transform chain.
  Error renderAndWritePage(std::string_view description, std::string_view dest, const Value& data,
                           const std::vector<std::string>& layouts);
  Error renderAndWriteXML(std::string_view description, std::string_view dest, const Value& data,
                          const std::vector<std::string>& layouts);
  Error render(std::string_view description, const Value& data, bufferpool::Buffer& out,
               const std::vector<std::string>& layouts);
  Error renderThing(const Value& data, std::string_view layout, std::string& out);
  std::pair<std::string, bool> findFirstLayout(const std::vector<std::string>& layouts);
  bool layoutExists(const std::vector<std::string>& layouts);
  std::vector<std::string> appendThemeTemplates(const std::vector<std::string>& in) const;
  void setURLs(Node& n, std::string_view in) const;
  std::string permalink(std::string_view plink) const;
  std::string permalinkStr(std::string_view plink) const { return permalink(plink); }
  vorn::Ref<Node> NewNode() const;

  // ---- list, feed and sitemap pages (list_pages.cpp) ----
  Error RenderTaxonomiesLists();
  Error RenderListsOfTaxonomyTerms();
  Error RenderSectionLists();
  Error RenderHomePage();
  Error RenderSitemap();

  // ---- the build plan (plan.cpp) ----
  Error ShowPlan(std::string& out);

  // ---- the read-and-convert pipeline (pipeline.cpp) ----
  Error CreatePages();

  // ---- data folders (data.cpp) ----
  // Merges the files of the sources, in order, into Data.
  Error loadData(const std::vector<source::Input*>& sources);

  // ---- menus, taxonomies and sections (assembly.cpp) ----
  Error BuildSiteMeta();
  Map getMenusFromConfig();
  void assembleMenus();
  void assembleTaxonomies();
  void assembleSections();
  std::vector<std::string> possibleTaxonomies();
};

// The processor-thread count (WorkerCount of the concurrency kit: the
// environment variable VORN_MAXPROCS when it holds a positive whole number,
// else 1); every worker group runs four tasks per counted thread.
int getWorkerProcs();

// The step timer every Site uses, made and started at program start.
lapso::B* DefaultTimer();

// One data file decoded by its extension (data.cpp): YAML, JSON or TOML;
// any other extension is warned about and gives no value.
Result<Value> readData(source::File& f);

}  // namespace vorn::vornlib
