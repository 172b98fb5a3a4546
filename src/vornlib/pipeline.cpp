// The read-and-convert pipeline: the content folder's files become the
// site's pages and plain files, and are converted, in two phases of worker
// tasks fed through channels by the calling task and drained by one
// collecting task each.
//
// Reading: 4×N tasks hand each source file to the handler of its extension;
// the collector keeps the pages to build (counting drafts and future pages
// whether kept or not) and the plain files, then sorts the pages. Converting:
// 4×N page tasks and 4×N file tasks convert every kept page and write every
// plain file; its collector gathers the errors. The phases never overlap,
// and only the collectors write the site's lists and counters, while the
// calling task waits.
//
// The channels between the phases' tasks have room for every value of the
// phase (they hold references, not contents), so neither the sender nor a
// worker that hands a result over ever waits. A hand-over channel would
// wake every blocked sender for each value taken (each checks its own
// ticket), and a full one puts every taker to sleep and wakes it again:
// the hand-over, not the work, would set the pace.
//
// No exception leaves a worker: a handler that throws becomes that file's
// error, and each worker counts itself done however it leaves.
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/conc/channel.h"
#include "platform/conc/wait_group.h"
#include "platform/conc/workers.h"
#include "vornlib/handlers.h"
#include "vornlib/internal.h"
#include "vornlib/site.h"

namespace vorn::vornlib {

namespace {

using FileChannel = Channel<source::FilePtr>;
using PageChannel = Channel<vorn::Ref<Page>>;
using ErrorChannel = Channel<Error>;

// Marks the worker done when it leaves, whatever the way out.
struct DoneOnExit {
  WaitGroup& wg;
  ~DoneOnExit() { wg.Done(); }
};

void sourceReader(Site& site, FileChannel& files, ResultChannel& results, WaitGroup& wg) {
  DoneOnExit done{wg};
  while (std::optional<source::FilePtr> f = files.Receive()) {
    try {
      NewMetaHandler((*f)->Extension()).Read(*f, site, results);
    } catch (...) {
      results.Send(HandledResult{vorn::Ref<Page>(), *f, thrownError()});
    }
  }
}

void readCollator(Site& site, ResultChannel& results, ErrorChannel& errs) {
  std::vector<std::string> lines;
  while (std::optional<HandledResult> r = results.Receive()) {
    if (r->err) {
      lines.push_back(r->Error());
    } else if (r->page) {
      if (r->page->ShouldBuild()) site.Pages.push_back(r->page);
      if (r->page->Draft) ++site.draftCount;
      if (r->page->IsFuture()) ++site.futureCount;
    } else if (r->file) {
      site.Files.push_back(r->file);
    }
  }
  // Not shared with any reader yet: sorted in place without the lock that
  // templates' sorts take.
  SortPages(DefaultPageSort, site.Pages);
  errs.Send(lines.empty() ? Error() : Error("Errors reading pages: " + joinLines(lines)));
}

void pageConverter(Site& site, PageChannel& pages, ResultChannel& results, WaitGroup& wg) {
  DoneOnExit done{wg};
  while (std::optional<vorn::Ref<Page>> p = pages.Receive()) {
    try {
      const std::string& markup = (*p)->Markup;
      std::string ext = !markup.empty()              ? markup
                        : (*p)->Source.File ? (*p)->Source.File->Extension()
                                            : std::string();
      NewMetaHandler(ext).Convert(*p, site, results);
    } catch (...) {
      results.Send(HandledResult{*p, (*p)->Source.File, thrownError()});
    }
  }
}

void fileConverter(Site& site, FileChannel& files, ResultChannel& results, WaitGroup& wg) {
  DoneOnExit done{wg};
  while (std::optional<source::FilePtr> f = files.Receive()) {
    try {
      NewMetaHandler((*f)->Extension()).Convert(*f, site, results);
    } catch (...) {
      results.Send(HandledResult{vorn::Ref<Page>(), *f, thrownError()});
    }
  }
}

void converterCollator(ResultChannel& results, ErrorChannel& errs) {
  std::vector<std::string> texts;
  while (std::optional<HandledResult> r = results.Receive()) {
    if (r->err) texts.push_back(r->err.message());
  }
  errs.Send(texts.empty() ? Error() : Error("Errors rendering pages: " + joinLines(texts)));
}

void joinAll(std::vector<Task>& threads) {
  for (Task& t : threads) t.join();
}

}  // namespace

Error Site::CreatePages() {
  std::vector<source::FilePtr> sources = Source ? Source->Files() : std::vector<source::FilePtr>();
  if (sources.empty()) return Error();
  const int tasks = 4 * getWorkerProcs();
  ErrorChannel errs;
  const size_t room = std::max<size_t>(sources.size(), 1);

  // Reading.
  Error read_err;
  {
    ResultChannel results(room);
    FileChannel files(room);
    WaitGroup wg;
    wg.Add(tasks);
    std::vector<Task> workers;
    for (int i = 0; i < tasks; ++i) {
      workers.push_back(
          RunTask([&] { sourceReader(*this, files, results, wg); }, "reader"));
    }
    Task collector = RunTask([&] { readCollator(*this, results, errs); }, "read collector");
    for (const source::FilePtr& f : sources) files.Send(f);
    files.Close();
    wg.Wait();
    results.Close();
    read_err = errs.Receive().value_or(Error());
    joinAll(workers);
    collector.join();
  }

  // Converting, also after reading errors: what was read is converted.
  Error convert_err;
  {
    ResultChannel results(room);
    PageChannel pages(room);
    FileChannel files(room);
    WaitGroup wg;
    wg.Add(2 * tasks);
    std::vector<Task> workers;
    for (int i = 0; i < tasks; ++i) {
      workers.push_back(
          RunTask([&] { fileConverter(*this, files, results, wg); }, "file converter"));
      workers.push_back(
          RunTask([&] { pageConverter(*this, pages, results, wg); }, "page converter"));
    }
    Task collector = RunTask([&] { converterCollator(results, errs); }, "convert collector");
    for (size_t i = 0; i < Pages.size(); ++i) pages.Send(Pages.at(i));
    for (const source::FilePtr& f : Files) files.Send(f);
    pages.Close();
    files.Close();
    wg.Wait();
    results.Close();
    convert_err = errs.Receive().value_or(Error());
    joinAll(workers);
    collector.join();
  }

  if (read_err && convert_err) return Error(read_err.message() + "\n" + convert_err.message());
  if (read_err) return read_err;
  return convert_err;
}

}  // namespace vorn::vornlib
