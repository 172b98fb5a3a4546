// Markdown rendering over a corpus of generated pages: pages rendered as the
// build renders them (RenderBytesWithTOC: header identifiers, table of
// contents and typography on), the Markdown layer alone with the same
// options, and, side by side, cmark-gfm's own HTML renderer over the same
// parse options.
//
// The corpus folder is $VORN_MARKDOWN_CORPUS, else the one the build
// generates with gen_markdown_corpus.py. The real-document corpus is
// $VORN_MARKDOWN_REAL_CORPUS, else the one the build gathers with
// gather_markdown_corpus.py; its benchmarks run once per size class
// (/0: under 10 kB, /1: 10-100 kB, /2: over 100 kB). markdown_ratio.py runs
// this program and prints our time over cmark-gfm's per corpus and class.
// On a busy machine compare medians or minima of interleaved runs:
// --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true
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
#ifndef VORN_MARKDOWN_REAL_CORPUS
#define VORN_MARKDOWN_REAL_CORPUS "markdown_real_corpus"
#endif

namespace {

using Pages = std::vector<std::string>;

Pages ReadFolder(const char* env_name, const char* fallback) {
  const char* env = std::getenv(env_name);
  std::filesystem::path dir = env ? env : fallback;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".md") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  Pages texts;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(ss.str());
  }
  if (texts.empty()) std::cerr << "no Markdown pages in " << dir << "\n";
  return texts;
}

const Pages& Corpus() {
  static const Pages pages = ReadFolder("VORN_MARKDOWN_CORPUS", VORN_MARKDOWN_CORPUS);
  return pages;
}

// The real documents of one size class: 0 under 10 kB, 1 10-100 kB, 2 over.
const Pages& RealCorpus(int64_t size_class) {
  static const std::vector<Pages> classes = [] {
    std::vector<Pages> c(3);
    for (std::string& page : ReadFolder("VORN_MARKDOWN_REAL_CORPUS", VORN_MARKDOWN_REAL_CORPUS)) {
      size_t k = page.size() < 10000 ? 0 : page.size() < 100000 ? 1 : 2;
      c[k].push_back(std::move(page));
    }
    return c;
  }();
  return classes.at(static_cast<size_t>(size_class));
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

int64_t Bytes(const Pages& pages) {
  int64_t n = 0;
  for (const auto& p : pages) n += static_cast<int64_t>(p.size());
  return n;
}

void CmarkGfmHtml(benchmark::State& state, const Pages& pages) {
  cmark_gfm_core_extensions_ensure_registered();
  const int options = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;
  const char* names[] = {"table", "strikethrough", "autolink"};
  for (auto _ : state) {
    for (const std::string& page : pages) {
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
  state.SetBytesProcessed(state.iterations() * Bytes(pages));
}

void VornMarkdown(benchmark::State& state, const Pages& pages) {
  vorn::markdown::Options options = vorn::markdown::MarkdownOptions();
  options.flags |= vorn::markdown::kHtmlToc | vorn::markdown::kHtmlSmartypants |
                   vorn::markdown::kHtmlFractions | vorn::markdown::kHtmlSmartDashes |
                   vorn::markdown::kHtmlLatexDashes;
  options.header_id_suffix = ":page";
  options.footnote_anchor_prefix = "page:";
  for (auto _ : state) {
    for (const std::string& page : pages) {
      std::string html = vorn::markdown::ToHtml(page, options);
      benchmark::DoNotOptimize(html.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * Bytes(pages));
}

void BM_CmarkGfmHtml(benchmark::State& state) { CmarkGfmHtml(state, Corpus()); }
BENCHMARK(BM_CmarkGfmHtml)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

void BM_VornMarkdown(benchmark::State& state) { VornMarkdown(state, Corpus()); }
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
  state.SetBytesProcessed(state.iterations() * Bytes(Corpus()));
}
BENCHMARK(BM_RenderBytesWithTOC)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

void BM_RealCmarkGfmHtml(benchmark::State& state) {
  CmarkGfmHtml(state, RealCorpus(state.range(0)));
}
BENCHMARK(BM_RealCmarkGfmHtml)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);

void BM_RealVornMarkdown(benchmark::State& state) {
  VornMarkdown(state, RealCorpus(state.range(0)));
}
BENCHMARK(BM_RealVornMarkdown)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);

}  // namespace
