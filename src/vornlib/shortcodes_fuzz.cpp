// Fuzz target: lexes arbitrary page content into shortcode items, then
// extracts, renders and substitutes its shortcodes in a page with a few
// small shortcode templates (one with .Inner, one without, one that fails).
// The item stream must end with one end or error item, with positions that
// never go back and stay inside the content; the substitution of the
// rendered shortcodes must succeed unless the content itself holds an
// unclosed placeholder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "notewarden/notewarden.h"
#include "source/file.h"
#include "tpl/tpl.h"
#include "vornlib/page.h"
#include "vornlib/shortcode_lexer.h"
#include "vornlib/shortcodes.h"

namespace {

using namespace vorn;
using namespace vorn::vornlib;

void Check(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "%s for input %.*s\n", what, static_cast<int>(input.size()), input.data());
  std::abort();
}

void LexAll(std::string_view input) {
  pagelexer lexer("fuzz", input, 0);
  int64_t last = 0;
  // Every item but the last takes at least one byte, or is one of the
  // delimiters or marks a tag is made of: far fewer than this.
  const size_t limit = 4 * input.size() + 8;
  for (size_t n = 0;; ++n) {
    Check(n < limit, "the lexer does not end", input);
    item it = lexer.nextItem();
    Check(it.pos >= last, "an item position went back", input);
    Check(it.pos <= static_cast<int64_t>(input.size()), "an item position is past the end", input);
    last = it.pos;
    if (it.typ == itemEOF || it.typ == itemError) {
      Check(lexer.nextItem().typ == it.typ, "the lexer went on after its last item", input);
      return;
    }
    if (it.typ != itemParam && it.typ != itemParamValue) {
      // Texts other than parameter values are the content as written.
      Check(input.substr(static_cast<size_t>(it.pos), it.val.size()) == it.val,
            "an item's text is not the content at its position", input);
    }
  }
}

std::shared_ptr<tpl::Template> Registry() {
  static std::shared_ptr<tpl::Template> t = [] {
    std::shared_ptr<tpl::Template> r = tpl::New();
    r->AddTemplate("shortcodes/a.html", "<a>{{ .Inner }}{{ .Get 0 }}</a>");
    r->AddTemplate("shortcodes/b.html", "{{ range .Params }}{{ . }}{{ end }}{{ .Get \"x\" }}");
    r->AddTemplate("shortcodes/c.html", "c{{ .Params.x.y }}");
    return r;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    notewarden::SetStdoutThreshold(notewarden::Level::kFatal);
    return true;
  }();
  (void)quiet;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  LexAll(input);

  auto page = MakeRef<Page>();
  page->Source.File = source::NewFile("fuzz.md");
  ExtractedShortcodes r = extractAndRenderShortcodes(input, *page, Registry());
  auto [out, err] = replaceShortcodeTokens(r.content, kShortcodePlaceholderPrefix, r.rendered);
  if (err) {
    Check(input.find("{@{@" + std::string(kShortcodePlaceholderPrefix)) != std::string_view::npos,
          "the substitution failed over placeholders the extraction made", input);
  }
  page->releaseLinks();
  return 0;
}
