// The floor of the whole-build benchmark: the least work any site generator
// does for a site. It reads every Markdown file under SITE/content, skips its
// front matter, renders the body with cmark-gfm's own HTML renderer (tables,
// strikethrough and autolinks on) and writes one index.html per page under
// OUT, on THREADS threads that take files from a shared counter.
//
// Usage: floor SITE OUT THREADS
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The body after a "+++" or "---" front matter block.
std::string_view Body(std::string_view text) {
  for (std::string_view fence : {"+++", "---"}) {
    if (text.substr(0, fence.size()) != fence) continue;
    size_t end = text.find(std::string("\n") + std::string(fence), fence.size());
    if (end == std::string_view::npos) return text;
    size_t next = text.find('\n', end + 1);
    return next == std::string_view::npos ? std::string_view() : text.substr(next + 1);
  }
  return text;
}

std::string Render(std::string_view markdown) {
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (const char* name : {"table", "strikethrough", "autolink"}) {
    if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name)) {
      cmark_parser_attach_syntax_extension(parser, ext);
    }
  }
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  cmark_node* doc = cmark_parser_finish(parser);
  char* html = cmark_render_html(doc, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
  std::string out(html);
  free(html);
  cmark_node_free(doc);
  cmark_parser_free(parser);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: floor SITE OUT THREADS\n");
    return 2;
  }
  fs::path content = fs::path(argv[1]) / "content";
  fs::path out = argv[2];
  int threads = std::max(1, std::atoi(argv[3]));
  cmark_gfm_core_extensions_ensure_registered();

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(content)) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") files.push_back(entry.path());
  }

  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      std::ifstream in(files[i], std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string html = Render(Body(text));
      fs::path dest = out / fs::relative(files[i], content).replace_extension() / "index.html";
      std::error_code ec;
      fs::create_directories(dest.parent_path(), ec);
      std::ofstream o(dest, std::ios::binary);
      o << html;
      if (!o) failed = true;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  if (failed) {
    std::fprintf(stderr, "floor: could not write some outputs under %s\n", out.c_str());
    return 1;
  }
  std::printf("%zu pages\n", files.size());
  return 0;
}
