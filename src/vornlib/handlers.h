// Content handlers: what each file of the content folder becomes, chosen by
// its extension (letter case counts). Markup files become pages, style
// sheets are written minified to the publish folder, every other file is
// copied there unchanged.
//
// The handler table is built once and only read; handlers keep no state,
// so the pipeline's reading and converting tasks share them freely. A
// MetaHandle is made per file by one task. Every step gives its outcome as
// one HandledResult on the pipeline's result channel; errors travel in the
// result, never as exceptions.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/conc/channel.h"
#include "platform/error/error.h"
#include "source/file.h"
#include "vornlib/page.h"

namespace vorn::tpl {
class Template;
}

namespace vorn::vornlib {

class Site;

// What a handler gives for one file or page.
class HandledResult {
 public:
  vorn::Ref<vornlib::Page> page;
  source::FilePtr file;
  vorn::Error err;

  // "Error:" + the error's text + " for " + the logical name of the page's
  // source file, else of the file; the error's text alone without either.
  std::string Error() const;
  std::string String() const { return Error(); }
  const vorn::Ref<vornlib::Page>& Page() const { return page; }
};

using ResultChannel = Channel<HandledResult>;

class Handler {
 public:
  virtual ~Handler() = default;
  virtual std::vector<std::string> Extensions() const = 0;
  virtual HandledResult FileConvert(const source::FilePtr& f, Site& s) const = 0;
  virtual HandledResult PageConvert(const vorn::Ref<Page>& p,
                                    const std::shared_ptr<tpl::Template>& t) const = 0;
  virtual HandledResult Read(const source::FilePtr& f, Site& s) const = 0;
};

// The first handler of the table that lists ext, or null.
const Handler* FindHandler(std::string_view ext);
bool HandlerMatch(const Handler& h, std::string_view ext);

class MetaHandle {
 public:
  // Never null: falls back to the "*" handler.
  const Handler* handler() const;
  void Read(const source::FilePtr& f, Site& s, ResultChannel& results) const;
  void Convert(const source::FilePtr& f, Site& s, ResultChannel& results) const;
  void Convert(const vorn::Ref<Page>& p, Site& s, ResultChannel& results) const;

  mutable const Handler* handler_ = nullptr;
  std::string ext;
};

MetaHandle NewMetaHandler(std::string_view ext);

}  // namespace vorn::vornlib
