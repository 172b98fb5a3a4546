// Markdown rendering over a corpus of generated pages: pages rendered as the
// build renders them (RenderBytesWithTOC: header identifiers, table of
// contents and typography on), the Markdown layer alone with the same
// options, and, side by side, cmark-gfm's own HTML renderer over the same
// parse options.
//
// The corpus folder is $VORN_MARKDOWN_CORPUS, else the one the build
// generates with gen_markdown_corpus.py. On a busy machine compare the
// minimum of interleaved runs: --benchmark_repetitions=20
// --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/content_renderer.h"
#include "platform/markdown/markdown.h"

#ifndef VORN_MARKDOWN_CORPUS
#define VORN_MARKDOWN_CORPUS "markdown_corpus"
#endif

namespace {

const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> pages = [] {
    const char* env = std::getenv("VORN_MARKDOWN_CORPUS");
    std::filesystem::path dir = env ? env : VORN_MARKDOWN_CORPUS;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (entry.path().extension() == ".md") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      texts.push_back(ss.str());
    }
    if (texts.empty()) std::cerr << "no Markdown pages in " << dir << "\n";
    return texts;
  }();
  return pages;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

int64_t CorpusBytes() {
  int64_t n = 0;
  for (const auto& p : Corpus()) n += static_cast<int64_t>(p.size());
  return n;
}

void BM_CmarkGfmHtml(benchmark::State& state) {
  cmark_gfm_core_extensions_ensure_registered();
  const int options = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;
  const char* names[] = {"table", "strikethrough", "autolink"};
  for (auto _ : state) {
    for (const std::string& page : Corpus()) {
      cmark_parser* parser = cmark_parser_new(options);
      for (const char* name : names) {
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
      }
      cmark_parser_feed(parser, page.data(), page.size());
      cmark_node* root = cmark_parser_finish(parser);
      char* html = cmark_render_html(root, options, cmark_parser_get_syntax_extensions(parser));
      benchmark::DoNotOptimize(html);
      free(html);
      cmark_node_free(root);
      cmark_parser_free(parser);
    }
  }
  state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_CmarkGfmHtml)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

void BM_VornMarkdown(benchmark::State& state) {
  vorn::markdown::Options options = vorn::markdown::MarkdownOptions();
  options.flags |= vorn::markdown::kHtmlToc | vorn::markdown::kHtmlSmartypants |
                   vorn::markdown::kHtmlFractions | vorn::markdown::kHtmlSmartDashes |
                   vorn::markdown::kHtmlLatexDashes;
  options.header_id_suffix = ":page";
  options.footnote_anchor_prefix = "page:";
  for (auto _ : state) {
    for (const std::string& page : Corpus()) {
      std::string html = vorn::markdown::ToHtml(page, options);
      benchmark::DoNotOptimize(html.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_VornMarkdown)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

void BM_RenderBytesWithTOC(benchmark::State& state) {
  for (auto _ : state) {
    int n = 0;
    for (const std::string& page : Corpus()) {
      vorn::helpers::RenderingContext ctx;
      ctx.Content = page;
      ctx.PageFmt = "markdown";
      ctx.DocumentID = "page" + std::to_string(n++);
      std::string html = vorn::helpers::RenderBytesWithTOC(ctx);
      benchmark::DoNotOptimize(html.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_RenderBytesWithTOC)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

}  // namespace
