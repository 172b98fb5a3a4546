// The output transform chain over a realistic rendered page of about 30 kB:
// a head with styles and scripts, a navigation menu, an article with inline
// links, images with srcset lists, and a footer. The rewriter should cost
// about one pass over the bytes, so compare its throughput with the chain
// that only copies.
#include <benchmark/benchmark.h>

#include <string>

#include "helpers/reader.h"
#include "transform/transform.h"

namespace {

using namespace vorn;

// Uses no random or outside input, so every run measures the same bytes. Links come in
// root-relative, absolute and fragment form, with both quote styles.
std::string makePage() {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Notes on building things</title>\n"
      "<link rel=\"stylesheet\" href=\"/css/main.css\">\n"
      "<link rel=\"icon\" href='/favicon.ico'>\n"
      "<script src=\"//cdn.example.net/lib.js\"></script>\n"
      "<script src=\"/js/site.js\" defer></script>\n</head>\n<body>\n<nav><ul>\n";
  for (int i = 0; i < 20; ++i) {
    page += "  <li><a href=\"/section-" + std::to_string(i) + "/\" class=\"nav\">Section " +
            std::to_string(i) + "</a></li>\n";
  }
  page += "</ul></nav>\n<main><article>\n<h1>Notes on building things</h1>\n";
  int n = 0;
  // The size is tested before each paragraph, so the body ends a little past 29 * 1024 = 29696
  // bytes, and the footer comes on top.
  while (page.size() < 29 * 1024) {
    ++n;
    page +=
        "<p>Static pages are quick to serve and easy to cache, and a generator that writes them "
        "well keeps its output small. See <a href=\"/posts/note-" +
        std::to_string(n) +
        "/\">the earlier note</a>, the <a href=\"https://example.com/reference\">reference</a> "
        "and <a href=\"#fn" +
        std::to_string(n) + "\">footnote " + std::to_string(n) + "</a> for details.</p>\n";
    if (n % 4 == 0) {
      page += "<figure><img src=\"/images/photo-" + std::to_string(n) +
              ".jpg\" srcset=\"/images/photo-" + std::to_string(n) + "-1x.jpg 1x, /images/photo-" +
              std::to_string(n) + "-2x.jpg 2x\" alt=\"A photo\" width=\"800\" height=\"600\">" +
              "<figcaption>Figure " + std::to_string(n) + "</figcaption></figure>\n";
    }
    if (n % 7 == 0) {
      // Text that looks like a tag with a src attribute but is not one: the angle brackets are
      // escaped while the quotes stay bare.
      page +=
          "<pre><code>&lt;img src=\"/example.png\"&gt;\nfor i in range(10):\n    print(i)\n"
          "</code></pre>\n";
    }
  }
  page +=
      "</article></main>\n<footer><p>&copy; Someone. <a href=\"/about/\">About</a> "
      "<a href='/index.xml'>Feed</a></p></footer>\n</body>\n</html>\n";
  return page;
}

// The same page as it sits escaped inside a feed.
std::string makeFeed(const std::string& page) {
  // Works on one input character at a time, so inserted entities are never escaped again, while
  // entities already in the page are: "&lt;" becomes "&amp;lt;".
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss><channel><item><description>";
  for (char c : page) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  out += "</description></item></channel></rss>\n";
  return out;
}

void runChain(benchmark::State& state, const transform::chain& c, const std::string& input) {
  std::string out;
  // Room for twice the input keeps buffer growth out of the timed loop as long as the output stays
  // within that size.
  out.reserve(input.size() * 2);
  for (auto _ : state) {
    out.clear();
    // Reader and writer are made anew for each pass, so every pass reads the input from its start
    // into the emptied string.
    helpers::ViewReader reader(input);
    helpers::StringWriter writer(&out);
    c.Apply(writer, reader, "https://example.org/blog/");
    benchmark::DoNotOptimize(out.data());
  }
  // Counts input bytes, not output, so chains that lengthen the page are still compared on the
  // same base.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(input.size()));
  state.counters["page_bytes"] = static_cast<double>(input.size());
}

// Built on first use, while the arguments of runChain are evaluated and so before its timed loop.
const std::string& page() {
  static const std::string p = makePage();
  return p;
}

void BM_ChainCopyOnly(benchmark::State& state) { runChain(state, transform::NewChain(), page()); }
BENCHMARK(BM_ChainCopyOnly);

void BM_AbsURL(benchmark::State& state) {
  runChain(state, transform::NewChain(transform::AbsURL), page());
}
BENCHMARK(BM_AbsURL);

void BM_LiveReloadInject(benchmark::State& state) {
  runChain(state, transform::NewChain(transform::LiveReloadInject), page());
}
BENCHMARK(BM_LiveReloadInject);

void BM_AbsURLThenLiveReload(benchmark::State& state) {
  runChain(state, transform::NewChain(transform::AbsURL, transform::LiveReloadInject), page());
}
BENCHMARK(BM_AbsURLThenLiveReload);

// The feed is longer than the page because of its entities. Throughput and page_bytes refer to
// that escaped size, so compare times with the HTML runs with care.
void BM_AbsURLInXML(benchmark::State& state) {
  static const std::string feed = makeFeed(page());
  runChain(state, transform::NewChain(transform::AbsURLInXML), feed);
}
BENCHMARK(BM_AbsURLInXML);

}  // namespace
