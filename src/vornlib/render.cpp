// The render sequence: the seven steps that write a processed site, the
// lookup of the first existing layout with the theme fallback, the writing
// of HTML and XML outputs through their transform chains and publishing
// targets, the content pages on worker tasks, and the alias pages.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bufferpool/bufferpool.h"
#include "helpers/general.h"
#include "helpers/path.h"
#include "helpers/url.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/conc/channel.h"
#include "platform/conc/wait_group.h"
#include "platform/conc/workers.h"
#include "platform/exit/exit.h"
#include "tpl/tpl.h"
#include "transform/transform.h"
#include "vornlib/internal.h"
#include "vornlib/site.h"

namespace vorn::vornlib {

namespace {

// The renderer's own once-per-message log: a failing template is logged
// once in the life of the process, also across rebuilds while watching.
helpers::DistinctErrorLogger& distinctErrorLogger() {
  // Released from its owner, the logger is never destroyed, so a task that still logs while the
  // process exits finds it alive. The static's initialisation is thread-safe, which the page tasks
  // need when several meet their first error together.
  static helpers::DistinctErrorLogger* const log = helpers::NewDistinctErrorLogger().release();
  return *log;
}

// Goes into the buffer before the layout is executed, so an XML layout must not write a
// declaration itself.
constexpr std::string_view kXMLDeclaration =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";

// The candidates as a message prints them: "[a b c]".
std::string candidateList(const std::vector<std::string>& layouts) {
  std::string out = "[";
  for (size_t i = 0; i < layouts.size(); ++i) {
    if (i) out += ' ';
    out += layouts[i];
  }
  return out + "]";
}

std::string withSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// Returns both buffers to the pool on every way out.
struct PooledBuffers {
  // The layout is executed into in. The transform chain writes to out, which stays empty when no
  // chain is needed.
  std::unique_ptr<bufferpool::Buffer> in = bufferpool::GetBuffer();
  std::unique_ptr<bufferpool::Buffer> out = bufferpool::GetBuffer();
  ~PooledBuffers() {
    bufferpool::PutBuffer(std::move(in));
    bufferpool::PutBuffer(std::move(out));
  }
};

// Appends to a pooled buffer (the transform chain writes to a Writer).
class BufferWriter final : public helpers::Writer {
 public:
  explicit BufferWriter(bufferpool::Buffer& b) : b_(b) {}
  // Reports the full length and no error each time, so the chain never meets a short write.
  Result<size_t> Write(std::string_view bytes) override {
    b_.Write(bytes);
    return {bytes.size(), Error()};
  }

 private:
  bufferpool::Buffer& b_;
};

// Passes the rendered bytes through the chain into the result buffer.
void applyChain(const transform::chain& chain, bufferpool::Buffer& from, bufferpool::Buffer& to,
                std::string_view path) {
  // Two separate buffers are needed, because the chain reads from one while it appends to the
  // other.
  helpers::ViewReader reader(from.Bytes());
  BufferWriter writer(to);
  chain.Apply(writer, reader, path);
}

}  // namespace

// ---- the sequence --------------------------------------------------------------

Error Site::Render() {
  struct Step {
    Error (Site::*run)();
    const char* label;
  };
  static constexpr Step kSteps[] = {
      {&Site::RenderAliases, "render and write aliases"},
      {&Site::RenderTaxonomiesLists, "render and write taxonomies"},
      {&Site::RenderListsOfTaxonomyTerms, "render & write taxonomy lists"},
      {&Site::RenderSectionLists, "render and write lists"},
      {&Site::RenderPages, "render and write pages"},
      {&Site::RenderHomePage, "render and write homepage"},
      {&Site::RenderSitemap, "render and write Sitemap"},
  };
  for (const Step& step : kSteps) {
    // The first error ends the sequence: the failed step gets no timing and the later ones don't
    // run.
    if (Error err = (this->*step.run)()) return err;
    timerStep(step.label);
  }
  return Error();
}

// ---- targets ---------------------------------------------------------------------

target::Output* Site::PageTarget() {
  // Runs on every access, also from many page tasks at once, so initTargetList has to bear
  // repeated and concurrent calls. The returned pointer still belongs to Targets.
  initTargetList();
  return Targets.Page.get();
}

target::Output* Site::FileTarget() {
  initTargetList();
  return Targets.File.get();
}

target::AliasPublisher* Site::AliasTarget() {
  initTargetList();
  return Targets.Alias.get();
}

Error Site::WriteDestPage(std::string_view path, helpers::Reader& reader) {
  notewarden::DEBUG.Println("creating page:", path);
  return PageTarget()->Publish(path, reader);
}

Error Site::WriteDestAlias(std::string_view path, std::string_view permalink) {
  notewarden::DEBUG.Println("creating alias:", path);
  return AliasTarget()->Publish(path, permalink);
}

// ---- layouts -----------------------------------------------------------------------

std::vector<std::string> Site::appendThemeTemplates(const std::vector<std::string>& in) const {
  if (!hasTheme()) return in;
  std::vector<std::string> own, internal;
  // Internal names get no theme twin and go last, so a built-in layout is used only when neither
  // the site nor the theme has one.
  for (const std::string& name : in) {
    (name.rfind("_internal/", 0) == 0 ? internal : own).push_back(name);
  }
  // All the site's names precede all the theme's: with "post/single.html" and
  // "_default/single.html" asked for, the site's "_default/single.html" wins over
  // "theme/post/single.html".
  std::vector<std::string> out = own;
  for (const std::string& name : own) out.push_back("theme/" + name);
  out.insert(out.end(), internal.begin(), internal.end());
  return out;
}

// The order of the candidates is their priority. The flag tells a miss, for which the name is
// empty.
std::pair<std::string, bool> Site::findFirstLayout(const std::vector<std::string>& layouts) {
  for (const std::string& name : layouts) {
    if (Tmpl->Lookup(name)) return {name, true};
  }
  return {"", false};
}

bool Site::layoutExists(const std::vector<std::string>& layouts) {
  return findFirstLayout(layouts).second;
}

// For one exact layout. Unlike render, it hands both a missing layout and a failed execution back
// to the caller as errors.
Error Site::renderThing(const Value& data, std::string_view layout, std::string& out) {
  tpl::EngineTemplate t = Tmpl->Lookup(layout);
  if (!t) return Error("Layout not found: " + std::string(layout));
  return t.Execute(out, data);
}

// A missing layout is a warning and not an error: out keeps what it held, so the caller publishes
// an empty page, or an XML file with the declaration alone.
Error Site::render(std::string_view description, const Value& data, bufferpool::Buffer& out,
                   const std::vector<std::string>& layouts) {
  tpl::EngineTemplate found;
  for (const std::string& name : layouts) {
    // Each miss overwrites found with an empty template, so after a loop without a hit the check
    // below sees it as not found.
    if ((found = Tmpl->Lookup(name))) break;
  }
  if (!found) {
    notewarden::WARN.Printf("Unable to locate layout for %s: %s\n", description,
                            candidateList(layouts));
    return Error();
  }
  // Executed into the buffer's own storage, after what it already holds.
  std::string text;
  out.Swap(text);
  Error err = found.Execute(text, data);
  // Swapped back before the error is looked at, so text written ahead of a failure is kept and
  // gets published while watching.
  out.Swap(text);
  if (err) {
    distinctErrorLogger().Printf("Error while rendering %s: %v", description, err);
    // Outside watching a broken template ends the run, from whichever task
    // met it.
    if (!Running()) Exit(-1);
  }
  return Error();
}

// ---- writing -----------------------------------------------------------------------

Error Site::renderAndWritePage(std::string_view description, std::string_view dest,
                               const Value& data, const std::vector<std::string>& layouts) {
  PooledBuffers buffers;
  // The result can be dropped, as render returns an empty Error on each path that returns.
  render(description, data, *buffers.in, layouts);

  const bool relative = ombri::GetBool("RelativeURLs");
  const bool canonify = ombri::GetBool("CanonifyURLs");
  std::vector<transform::link> links;
  // One transform serves both settings; the path worked out below decides between relative and
  // absolute addresses.
  if (relative || canonify) links.push_back(transform::AbsURL);
  if (Running() && ombri::GetBool("Watch") && !ombri::GetBool("DisableLiveReload")) {
    links.push_back(transform::LiveReloadInject);
  }

  std::string path;
  // Relative addresses win when both settings are on. With live reload alone, path stays empty.
  if (relative) {
    // Relative paths are an optional ability of a target, hence the cast. A null target fails the
    // same check.
    auto* translator = dynamic_cast<target::OptionalTranslator*>(PageTarget());
    if (!translator) return Error("the page target cannot give relative paths");
    // The dotted path is taken from the translated name, because the file may lie deeper than dest
    // says: post/a.md is written as post/a/index.html when ugly URLs are off.
    auto [rel, err] = translator->TranslateRelative(dest);
    if (err) return err;
    path = helpers::GetDottedRelativePath(rel);
  } else if (canonify) {
    path = withSlash(ombri::GetString("BaseURL"));
  }

  // Without transforms the layout's output is published straight from the first buffer, saving a
  // copy.
  if (links.empty()) {
    helpers::ViewReader reader(buffers.in->Bytes());
    return WriteDestPage(dest, reader);
  }
  applyChain(transform::NewChain(std::move(links)), *buffers.in, *buffers.out, path);
  helpers::ViewReader reader(buffers.out->Bytes());
  return WriteDestPage(dest, reader);
}

Error Site::renderAndWriteXML(std::string_view description, std::string_view dest,
                              const Value& data, const std::vector<std::string>& layouts) {
  PooledBuffers buffers;
  buffers.in->Write(kXMLDeclaration);
  render(description, data, *buffers.in, layouts);

  // The chain runs for every XML output, whatever CanonifyURLs says, so there is always a path to
  // give it: the dotted one, or else the base URL.
  std::string path = ombri::GetBool("RelativeURLs") ? helpers::GetDottedRelativePath(dest)
                                                     : withSlash(ombri::GetString("BaseURL"));
  applyChain(transform::NewChain(transform::AbsURLInXML), *buffers.in, *buffers.out, path);
  helpers::ViewReader reader(buffers.out->Bytes());
  return WriteDestFile(dest, reader);
}

// ---- content pages -------------------------------------------------------------

namespace {

using ErrorQueue = Channel<Error>;

// Collects the error texts in their order of arrival and hands over one
// error holding all of them, one a line.
void errorCollator(ErrorQueue& errors, Channel<Error>& result) {
  std::vector<std::string> texts;
  while (std::optional<Error> e = errors.Receive()) texts.push_back(e->message());
  // Exactly one value is sent, an empty error if nothing failed, so the receiver is never left
  // waiting.
  result.Send(texts.empty() ? Error() : Error(joinLines(texts)));
}

}  // namespace

Error Site::RenderPages() {
  const int tasks = 4 * getWorkerProcs();
  // Room for every page: the tasks take the next page without waiting for
  // the sender.
  Channel<vorn::Ref<Page>> pages(std::max<size_t>(Pages.size(), 1));
  ErrorQueue errors;
  Channel<Error> result;
  WaitGroup wg;
  // Counted before any task starts; otherwise the wait could see zero and return while pages are
  // still being rendered.
  wg.Add(tasks);

  // Captures the channels and the wait group by reference, so every task must be joined before
  // this method returns.
  auto renderer = [&] {
    struct Done {
      WaitGroup& wg;
      ~Done() { wg.Done(); }
    } done{wg};
    while (std::optional<vorn::Ref<Page>> p = pages.Receive()) {
      Page& page = **p;
      try {
        std::vector<std::string> layouts;
        if (page.IsRenderable()) {
          layouts = page.layouts();
          // The last resort, added even if layouts() has named it already. The repeat does no
          // harm, since the first hit wins, but it shows in the warning's list.
          layouts.push_back("_default/single.html");
        } else {
          // The page is its own template.
          std::string name = "__" + page.TargetPath();
          // The name comes from the target path, so pages with different targets don't replace
          // each other's template. A page that fails to parse is reported and skipped, and the
          // task takes the next one.
          if (Error err = Tmpl->AddTemplate(name, page.Content().AsString())) {
            errors.Send(err);
            continue;
          }
          layouts = {name};
        }
        if (Error err = renderAndWritePage("page " + page.FullFilePath(), page.TargetPath(),
                                           PageValue(*p), appendThemeTemplates(layouts))) {
          errors.Send(err);
        }
      } catch (...) {
        // Turned into an error inside the loop, so one throwing page costs neither the task nor
        // the pages still queued.
        errors.Send(thrownError());
      }
    }
  };

  std::vector<Task> workers;
  for (int i = 0; i < tasks; ++i) workers.push_back(RunTask(renderer, "page renderer"));
  // Has to run before the wait below, to take errors while the pages are being rendered.
  Task collector = RunTask([&] { errorCollator(errors, result); }, "render errors");
  for (size_t i = 0; i < Pages.size(); ++i) pages.Send(Pages.at(i));
  // The order matters. Closing pages lets the workers' loops end, and only after the last worker
  // has left may errors be closed, as none can send any more. That in turn ends the collector's
  // loop and brings the result.
  pages.Close();
  wg.Wait();
  errors.Close();
  Error err = result.Receive().value_or(Error());
  for (Task& t : workers) t.join();
  collector.join();
  if (err) return Error("Error(s) rendering pages: " + err.message());
  return Error();
}

Error Site::RenderAliases() {
  for (size_t i = 0; i < Pages.size(); ++i) {
    const Page* p = Pages[i];
    for (const Value& alias : p->Aliases) {
      // Asked for inside the alias loop, so a page without aliases can't fail the step through its
      // permalink.
      auto [plink, err] = p->Permalink();
      if (err) return err;
      if (Error werr = WriteDestAlias(alias.AsString(), plink)) return werr;
    }
  }
  return Error();
}

// ---- list nodes --------------------------------------------------------------------

std::string Site::permalink(std::string_view plink) const {
  // The site's own base URL comes first; the setting stands in only when there is no Info.
  std::string base = Info ? Info->BaseURL.AsString() : ombri::GetString("BaseURL");
  return helpers::MakePermalink(base, helpers::URLizeAndPrep(plink)).first.String();
}

void Site::setURLs(Node& n, std::string_view in) const {
  n.URLPath.URL = helpers::URLizeAndPrep(in);
  n.URLPath.Permalink = permalink(n.URLPath.URL);
  // The suffix is added to the raw path before it is prepared: "tags/go" gives the permalink of
  // "tags/go.xml".
  n.RSSLink = Html(permalink(std::string(in) + ".xml"));
}

vorn::Ref<Node> Site::NewNode() const {
  // The qualifier picks the free function; without it the method would call itself.
  auto n = vornlib::NewNode();
  n->Site = Info;
  return n;
}

}  // namespace vorn::vornlib
