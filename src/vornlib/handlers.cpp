// The content handlers: the ordered table, the two kinds of handler (file
// and page), the conversions of each, and Page::Convert, which runs a
// page's conversion outside the build.
#include "vornlib/handlers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/content_renderer.h"
#include "helpers/reader.h"
#include "notewarden/notewarden.h"
#include "platform/cssmin/cssmin.h"
#include "source/lazy_file_reader.h"
#include "tpl/tpl.h"
#include "vornlib/shortcodes.h"
#include "vornlib/site.h"

namespace vorn::vornlib {

std::string HandledResult::Error() const {
  if (!err) return "";
  std::string name;
  if (page && page->Source.File) {
    name = page->Source.File->LogicalName();
  } else if (file) {
    name = file->LogicalName();
  } else {
    return err.message();
  }
  return "Error:" + err.message() + " for " + name;
}

namespace {

// Every handler of the table. The page conversion works on the page itself,
// so that Page::Convert can run it on a page it holds only as `this`.
class tableHandler : public Handler {
 public:
  HandledResult PageConvert(const vorn::Ref<Page>& p,
                            const std::shared_ptr<tpl::Template>& t) const final {
    if (!p) return {};
    HandledResult r = convertPage(*p, t);
    if (r.err) r.page = p;
    return r;
  }
  // The empty result, or one with the error of a failed conversion.
  virtual HandledResult convertPage(Page& p, const std::shared_ptr<tpl::Template>& t) const = 0;
};

// Files that stay plain files: reading keeps the file, and there is no
// page to convert.
class basicFileHandler : public tableHandler {
 public:
  HandledResult Read(const source::FilePtr& f, Site&) const override {
    return {nullptr, f, vorn::Error()};
  }
  HandledResult convertPage(Page&, const std::shared_ptr<tpl::Template>&) const override {
    return {};
  }
};

// Files that become pages.
class basicPageHandler : public tableHandler {
 public:
  HandledResult Read(const source::FilePtr& f, Site& s) const override {
    auto [page, err] = NewPage(f->Path());
    if (err) return {nullptr, f, err};
    // Held for the read: the file record may be dropped by its owner.
    std::shared_ptr<helpers::Reader> contents = f->SharedContents();
    if (!contents) return {nullptr, f, vorn::Error("no contents to read")};
    if (auto [n, read_err] = page->ReadFrom(*contents); read_err) return {nullptr, f, read_err};
    // The page holds what it needs of the bytes; the site's file list need
    // not keep a second copy of every page for the rest of the build.
    if (auto* lazy = dynamic_cast<source::LazyFileReader*>(contents.get())) lazy->Unload();
    page->Site = s.Info;
    page->Tmpl = s.Tmpl;
    return {page, f, vorn::Error()};
  }
  HandledResult FileConvert(const source::FilePtr&, Site&) const override { return {}; }
};

// The write error of a plain file is that file's error: a file missing from
// the publish folder must fail the build, not pass as written.
HandledResult written(const source::FilePtr& f, vorn::Error err) { return {nullptr, f, err}; }

vorn::Error noContents(const source::File& f) {
  return vorn::Error("no contents to read for " + f.Path());
}

class cssHandler final : public basicFileHandler {
 public:
  std::vector<std::string> Extensions() const override { return {"css"}; }
  HandledResult FileConvert(const source::FilePtr& f, Site& s) const override {
    std::shared_ptr<helpers::Reader> contents = f->SharedContents();
    if (!contents) return written(f, noContents(*f));
    // Read through Copy rather than Bytes, so that a failed read is not
    // published as an empty style sheet.
    std::string css;
    helpers::StringWriter sink(&css);
    if (auto [n, err] = helpers::Copy(sink, *contents); err) return written(f, err);
    helpers::StringReader minified(cssmin::Minify(css));
    return written(f, s.WriteDestFile(f->Path(), minified));
  }
};

class defaultHandler final : public basicFileHandler {
 public:
  std::vector<std::string> Extensions() const override { return {"*"}; }
  HandledResult FileConvert(const source::FilePtr& f, Site& s) const override {
    std::shared_ptr<helpers::Reader> contents = f->SharedContents();
    if (!contents) return written(f, noContents(*f));
    return written(f, s.WriteDestFile(f->Path(), *contents));
  }
};

std::string baseName(const Page& p) { return p.Source.File ? p.Source.File->BaseFileName() : ""; }

// Shortcodes to placeholders, the body without its summary dividers
// rendered with its table of contents, the shortcode output put back, and
// the table of contents cut off.
HandledResult commonConvert(Page& p, const std::shared_ptr<tpl::Template>& t) {
  p.ProcessShortcodes(t);
  std::string rendered = p.renderContent(helpers::RemoveSummaryDivider(p.rawContent()));
  if (std::map<std::string, std::string> shortcodes = p.contentShortCodes(); !shortcodes.empty()) {
    auto [replaced, err] =
        replaceShortcodeTokens(rendered, kShortcodePlaceholderPrefix, shortcodes);
    if (err) {
      notewarden::FATAL.Printf("Failed to replace shortcode tokens in %s:\n%s", baseName(p), err);
      return {nullptr, nullptr, err};
    }
    rendered = std::move(replaced);
  }
  auto [body, toc] = helpers::ExtractTOC(rendered);
  p.storeContent(std::move(body));
  p.storeTableOfContents(std::move(toc));
  return {};
}

class markupHandler : public basicPageHandler {
 public:
  HandledResult convertPage(Page& p, const std::shared_ptr<tpl::Template>& t) const override {
    return commonConvert(p, t);
  }
};

class markdownHandler final : public markupHandler {
 public:
  std::vector<std::string> Extensions() const override { return {"mdown", "markdown", "md"}; }
};

class asciidocHandler final : public markupHandler {
 public:
  std::vector<std::string> Extensions() const override { return {"asciidoc", "adoc", "ad"}; }
};

class rstHandler final : public markupHandler {
 public:
  std::vector<std::string> Extensions() const override { return {"rest", "rst"}; }
};

class tesselHandler final : public markupHandler {
 public:
  std::vector<std::string> Extensions() const override { return {"tessel"}; }
};

// HTML pages are their own rendering: only the shortcodes are replaced, and
// a summary divider stays in the content as the comment it is.
class htmlHandler final : public basicPageHandler {
 public:
  std::vector<std::string> Extensions() const override { return {"html", "htm"}; }
  HandledResult convertPage(Page& p, const std::shared_ptr<tpl::Template>& t) const override {
    p.ProcessShortcodes(t);
    if (std::map<std::string, std::string> shortcodes = p.contentShortCodes();
        !shortcodes.empty()) {
      auto [replaced, err] =
          replaceShortcodeTokens(p.rawContent(), kShortcodePlaceholderPrefix, shortcodes);
      if (err) {
        notewarden::FATAL.Printf("Failed to replace short code tokens in %s:\n%s", baseName(p),
                                 err);
        return {nullptr, nullptr, err};
      }
      p.setRawContent(std::move(replaced));
    }
    p.storeContent(p.rawContent());
    return {};
  }
};

// Built on first use (thread-safe) and only read afterwards.
const std::vector<std::unique_ptr<tableHandler>>& handlers() {
  static const std::vector<std::unique_ptr<tableHandler>> table = [] {
    std::vector<std::unique_ptr<tableHandler>> t;
    t.push_back(std::make_unique<cssHandler>());
    t.push_back(std::make_unique<defaultHandler>());
    t.push_back(std::make_unique<markdownHandler>());
    t.push_back(std::make_unique<htmlHandler>());
    t.push_back(std::make_unique<asciidocHandler>());
    t.push_back(std::make_unique<rstHandler>());
    t.push_back(std::make_unique<tesselHandler>());
    return t;
  }();
  return table;
}

const tableHandler* findTableHandler(std::string_view ext) {
  for (const auto& h : handlers()) {
    if (HandlerMatch(*h, ext)) return h.get();
  }
  return nullptr;
}

}  // namespace

bool HandlerMatch(const Handler& h, std::string_view ext) {
  const std::vector<std::string> exts = h.Extensions();
  return std::find(exts.begin(), exts.end(), ext) != exts.end();
}

const Handler* FindHandler(std::string_view ext) { return findTableHandler(ext); }

const Handler* MetaHandle::handler() const {
  if (handler_ == nullptr) {
    handler_ = FindHandler(ext);
    if (handler_ == nullptr) handler_ = FindHandler("*");
  }
  return handler_;
}

MetaHandle NewMetaHandler(std::string_view ext) {
  MetaHandle m;
  m.ext = std::string(ext);
  m.handler();
  return m;
}

void MetaHandle::Read(const source::FilePtr& f, Site& s, ResultChannel& results) const {
  results.Send(handler()->Read(f, s));
}

void MetaHandle::Convert(const source::FilePtr& f, Site& s, ResultChannel& results) const {
  results.Send(handler()->FileConvert(f, s));
}

void MetaHandle::Convert(const vorn::Ref<Page>& p, Site& s, ResultChannel& results) const {
  results.Send(handler()->PageConvert(p, s.Tmpl));
  if (!p) return;
  p->summarizeAndCount();
}

// Outside the build, a page whose markup no handler takes is left as it is;
// the summary and counts are made either way.
Error Page::Convert() {
  const std::string ext = !Markup.empty() ? Markup : (Source.File ? Source.File->Extension() : "");
  if (const tableHandler* h = findTableHandler(ext)) h->convertPage(*this, tpl::T());
  summarizeAndCount();
  return Error();
}

}  // namespace vorn::vornlib
