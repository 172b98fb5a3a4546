// The HTML template engine on a page layout: a list page of 20 articles
// with a menu, ranges, conditionals, field and method access on records,
// function calls and escaping in text, attributes, URLs, CSS and script.
//
// Reports output bytes per second and heap allocations per execution
// (counted by the replaced global operator new, per thread, so that the
// count itself is no memory the threads share). The data is prepared once:
// record fields hold ready values, as the site model's records do.
// Allocations that remain come from values the template creates: function
// results (upper, urlize, safeHTML, printf) and formatted dates.
//
// BM_PageLayoutThreads runs one template over one page record on several
// threads at once; --threads=1,2,4,8 (the default) sets the thread counts.
// Compare items_per_second across counts: with perfect scaling it grows
// with the thread count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "platform/htmltemplate/htmltemplate.h"
#include "platform/value/record.h"

namespace {

// Runs up for the life of the thread and is never set back, so only a difference between two
// readings means anything. A reading covers the allocations of the calling thread alone.
thread_local long g_allocations = 0;

}  // namespace

// The replacements pair malloc with free; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
  ++g_allocations;
  // malloc(0) may return null, which would look like exhausted memory here, so a request for zero
  // bytes asks for one.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both forms of new above take their memory from malloc, so each of these forms must give it back
// through free. Frees are not counted: the counter tells how many allocations were made, not how
// many are still live.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace vorn;

// The field, method and function names used here must match those registered in the RecordType
// functions and in Funcs. LayoutWithoutNewValues edits this text by exact substring, so a change
// of spacing inside one of those actions makes its replacement miss without any error.
const char* kLayout = R"(<!DOCTYPE html>
<html lang="{{ .Site.Language }}">
<head>
  <meta charset="utf-8">
  <title>{{ .Title }} | {{ .Site.Title }}</title>
  <meta name="description" content="{{ .Description }}">
  <link rel="canonical" href="{{ .Permalink }}">
  {{ range .Site.Styles }}<link rel="stylesheet" href="{{ $.Site.BaseURL }}{{ . }}">
  {{ end }}
  <script>var page = {{ .Params }};</script>
</head>
<body class="{{ .Section }}{{ if .IsHome }} home{{ end }}">
  <header>
    <a class="brand" href="{{ .Site.BaseURL }}">{{ .Site.Title | upper }}</a>
    <nav>
      <ul>
      {{- range .Site.Menu }}
        <li{{ if eq .Name $.Section }} class="active"{{ end }}><a href="{{ .URL }}" title="{{ .Name }}">{{ .Name }}</a></li>
      {{- end }}
      </ul>
    </nav>
  </header>
  <main>
    <h1>{{ .Title }}</h1>
    {{ with .Subtitle }}<p class="subtitle">{{ . }}</p>{{ end }}
    {{ if gt (len .Pages) 0 }}
    <p class="count">{{ printf "%d articles" (len .Pages) }}</p>
    <ul class="articles">
    {{- range $i, $p := .Pages }}
      <li class="article{{ if $p.Draft }} draft{{ end }}" id="article-{{ add $i 1 }}">
        <h2><a href="{{ $p.Permalink }}">{{ $p.Title }}</a></h2>
        <time datetime="{{ $p.Date.Format "2006-01-02" }}">{{ $p.Date.Format "Jan 2, 2006" }}</time>
        <div class="summary">{{ $p.Summary }}</div>
        {{- if $p.Tags }}
        <ul class="tags">
          {{- range $p.Tags }}<li><a href="/tags/{{ . | urlize }}/">{{ . }}</a></li>{{ end }}
        </ul>
        {{- end }}
        <p class="meta">{{ $p.WordCount }} words, {{ $p.ReadingTime }} min{{ if gt $p.ReadingTime 1 }}s{{ end }}</p>
      </li>
    {{- end }}
    </ul>
    {{ else }}
    <p>No articles yet.</p>
    {{ end }}
  </main>
  <footer>
    <p>&copy; {{ .Site.Year }} {{ .Site.Author.Name }}. {{ with .Site.Copyright }}{{ . | safeHTML }}{{ end }}</p>
    <p><a href="{{ .Site.BaseURL }}index.xml">RSS</a> &middot; <a href="mailto:{{ .Site.Author.Email }}">Contact</a></p>
    <p style="color: {{ .Site.Color }}">Built in {{ .Site.BuildTime }}</p>
  </footer>
</body>
</html>
)";

// A field that reads a prepared value of the record, set once and then
// left alone: the executor reads it in place.
template <class T>
void Prepared(RecordBuilder<T>& b, const char* name, const Type* type, Value T::*member) {
  b.FieldRef(name, type, member);
}

// A method without arguments that returns a prepared value.
template <class T>
void PreparedMethod(RecordBuilder<T>& b, const char* name, const Type* type, Value T::*member) {
  // The signature states the result type because the lambda only returns a Value, which would not
  // tell it. No parameters are set, and the lambda ignores its argument span.
  Signature sig;
  sig.result = type;
  b.RawMethod(name, sig, [member](const Value& self, std::span<const Value>) -> Result<Value> {
    return {self.As<T>()->*member, Error()};
  });
}

struct Person : Object {
  Value name, email;
  static const Type* RecordType() {
    // The builder runs once, on the first call, and later calls return the same pointer. The other
    // record types below follow the same pattern.
    static const Type* t = [] {
      RecordBuilder<Person> b("bench.Person");
      Prepared(b, "Name", types::String(), &Person::name);
      Prepared(b, "Email", types::String(), &Person::email);
      return b.Build();
    }();
    return t;
  }
};

struct MenuEntry : Object {
  Value name, url;
  static const Type* RecordType() {
    static const Type* t = [] {
      RecordBuilder<MenuEntry> b("bench.MenuEntry");
      Prepared(b, "Name", types::String(), &MenuEntry::name);
      Prepared(b, "URL", types::String(), &MenuEntry::url);
      return b.Build();
    }();
    return t;
  }
};

struct Site : Object {
  Value language, title, base_url, styles, menu, year, author, copyright, color, build_time;
  static const Type* RecordType() {
    // Building this type asks for the types of MenuEntry and Person, as Page asks for Site and
    // Article. These references must stay free of cycles: a type that led back to itself would
    // re-enter the initialization of its own static, which is undefined behavior.
    static const Type* t = [] {
      RecordBuilder<Site> b("bench.Site");
      Prepared(b, "Language", types::String(), &Site::language);
      Prepared(b, "Title", types::String(), &Site::title);
      Prepared(b, "BaseURL", types::String(), &Site::base_url);
      Prepared(b, "Styles", types::ListOfString(), &Site::styles);
      Prepared(b, "Menu", types::ListOf(types::PointerTo(MenuEntry::RecordType())), &Site::menu);
      Prepared(b, "Year", types::Int(), &Site::year);
      Prepared(b, "Author", types::PointerTo(Person::RecordType()), &Site::author);
      Prepared(b, "Copyright", types::String(), &Site::copyright);
      Prepared(b, "Color", types::String(), &Site::color);
      Prepared(b, "BuildTime", types::Duration(), &Site::build_time);
      return b.Build();
    }();
    return t;
  }
};

// The layout reaches an article in three ways: fields read in place, Permalink as a method that
// hands out a prepared Value, and ReadingTime as an ordinary member function returning an int.
struct Article : Object {
  Value title, permalink, date, summary, tags, draft, word_count;
  int reading_time = 1;
  int ReadingTime() const { return reading_time; }
  static const Type* RecordType() {
    static const Type* t = [] {
      RecordBuilder<Article> b("bench.Article");
      Prepared(b, "Title", types::String(), &Article::title);
      PreparedMethod(b, "Permalink", types::String(), &Article::permalink);
      Prepared(b, "Date", types::Time(), &Article::date);
      Prepared(b, "Summary", types::HTML(), &Article::summary);
      Prepared(b, "Tags", types::ListOfString(), &Article::tags);
      Prepared(b, "Draft", types::Bool(), &Article::draft);
      Prepared(b, "WordCount", types::Int(), &Article::word_count);
      b.Method("ReadingTime", &Article::ReadingTime);
      return b.Build();
    }();
    return t;
  }
};

struct Page : Object {
  Value title, description, permalink, section, subtitle, params, site, pages;
  bool is_home = false;
  bool IsHome() const { return is_home; }
  static const Type* RecordType() {
    static const Type* t = [] {
      RecordBuilder<Page> b("bench.Page");
      Prepared(b, "Title", types::String(), &Page::title);
      Prepared(b, "Description", types::String(), &Page::description);
      PreparedMethod(b, "Permalink", types::String(), &Page::permalink);
      Prepared(b, "Section", types::String(), &Page::section);
      Prepared(b, "Subtitle", types::String(), &Page::subtitle);
      Prepared(b, "Params", types::MapStringAny(), &Page::params);
      Prepared(b, "Site", types::PointerTo(Site::RecordType()), &Page::site);
      Prepared(b, "Pages", types::ListOf(types::PointerTo(Article::RecordType())), &Page::pages);
      b.Method("IsHome", &Page::IsHome);
      return b.Build();
    }();
    return t;
  }
};

Value S(std::string s) { return Value::String(std::move(s)); }

// Builds the whole record graph from fixed data, so every call gives equal content and runs can be
// compared. Several strings hold quotes, ampersands or angle brackets on purpose: they give the
// escaper work in text, attributes and script.
Value MakePage() {
  auto site = MakeRef<Site>();
  site->language = S("en-us");
  site->title = S("Notes & Sketches");
  site->base_url = S("https://example.org/");
  site->styles = Value(List(types::ListOfString(), {S("css/main.css"), S("css/print.css")}));
  List menu(types::ListOf(types::PointerTo(MenuEntry::RecordType())));
  for (const char* name : {"home", "posts", "notes", "projects", "about", "contact"}) {
    auto e = MakeRef<MenuEntry>();
    e->name = S(name);
    e->url = S(std::string("/") + name + "/");
    menu.push_back(RecordPtr(e));
  }
  site->menu = Value(menu);
  site->year = Value::Int(2015);
  auto author = MakeRef<Person>();
  author->name = S("Ada O'Brien");
  author->email = S("ada@example.org");
  site->author = RecordPtr(author);
  // This is a plain string holding markup. The full layout passes it through safeHTML to keep the
  // link; without that call it is ordinary text to be escaped, so the two layouts differ in output
  // here.
  site->copyright = S("Some rights reserved <a href=\"/license/\">CC BY</a>");
  site->color = S("#336699");
  site->build_time = Value::Duration(Duration(1234567890));

  auto page = MakeRef<Page>();
  page->title = S("Posts");
  page->description = S("Everything written here, newest first: \"notes\" & <sketches>.");
  page->permalink = S("https://example.org/posts/");
  page->section = S("posts");
  page->subtitle = S("Recent writing");
  Map params(types::MapStringAny());
  params.Set("section", S("posts"));
  // Set by hand to agree with the loop below that makes 20 articles. The layout's own count comes
  // from len .Pages.
  params.Set("count", Value::Int(20));
  // The second tag would close the script element early if .Params were written into the layout's
  // script without escaping.
  params.Set("tags", Value(List(types::ListOfString(), {S("go"), S("</script>")})));
  page->params = Value(params);
  page->site = RecordPtr(site);
  List pages(types::ListOf(types::PointerTo(Article::RecordType())));
  const char* kTags[] = {"static sites", "templates", "C++", "web & design", "notes"};
  for (int i = 0; i < 20; ++i) {
    auto a = MakeRef<Article>();
    a->title = S("Article number " + std::to_string(i + 1) + ": on <escaping> & \"quoting\"");
    a->permalink = S("https://example.org/posts/article-" + std::to_string(i + 1) + "/");
    // The day never goes above 20, so the date exists in every month. For example, i = 0 gives 1
    // January and i = 19 gives month 1 + 7 and day 20, which is 20 August.
    a->date = Value::Time(Time::Date(2015, 1 + i % 12, 1 + i, 10, 30, 0, 0, Location::UTC()));
    a->summary = Value::OfString(
        types::HTML(),
        "<p>This is the summary of the article, long enough to look like a real one: it talks "
        "about templates, escaping and the many small things a site generator does for each "
        "page it writes. It has <em>emphasis</em> and a <a href=\"/x/\">link</a>.</p>");
    // The offsets 0, 1 and 3 differ modulo 5, so an article never repeats a tag. With i = 4 the
    // indexes are 4, 0 and 2: notes, static sites and C++.
    a->tags = Value(List(types::ListOfString(),
                         {S(kTags[i % 5]), S(kTags[(i + 1) % 5]), S(kTags[(i + 3) % 5])}));
    // Marks articles 0, 7 and 14 as drafts, so both outcomes of the layout's draft test occur. The
    // reading time below cycles through 1 to 4 for the same reason: only values above 1 get the
    // plural s.
    a->draft = Value::Bool(i % 7 == 0);
    a->word_count = Value::Int(300 + 17 * i);
    a->reading_time = 1 + i % 4;
    pages.push_back(RecordPtr(a));
  }
  page->pages = Value(pages);
  page->is_home = false;
  return RecordPtr(page);
}

// The functions the layout calls by name, apart from eq, gt, len and printf, which are not
// registered here. Each takes its string by value and changes its own copy, so the record's text
// stays as it was.
tmpl::FuncMap Funcs() {
  tmpl::FuncMap f;
  f["upper"] = MakeFunc("upper", [](std::string s) {
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
  });
  f["urlize"] = MakeFunc("urlize", [](std::string s) {
    for (char& c : s) {
      // Only spaces and ASCII capitals change, so "web & design" becomes "web-&-design" and "C++"
      // becomes "c++". What is left, such as the ampersand, is up to the escaping of the href.
      if (c == ' ') c = '-';
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
  });
  f["add"] = MakeFunc("add", [](int a, int b) { return a + b; });
  f["safeHTML"] = MakeFunc(
      "safeHTML", [](std::string s) { return Value::OfString(types::HTML(), std::move(s)); });
  return f;
}

// Returns a template that is parsed but not yet escaped, since the first Execute does that.
// Callers that want to time plain execution must therefore run it once before their loop. A layout
// that fails to parse ends the program.
htmltmpl::Template Prepare(const std::string& layout = kLayout) {
  htmltmpl::Template t = htmltmpl::Template::New("list.html");
  if (Error err = t.Funcs(Funcs()); err) std::abort();
  if (Error err = t.Parse(layout); err) std::abort();
  return t;
}

// The layout without the calls that make new values (function results and
// formatted dates): what remains allocates nothing per execution.
std::string LayoutWithoutNewValues() {
  std::string s = kLayout;
  auto replace = [&s](std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement is never scanned again. With an
    // empty replacement it resumes at p, which by then holds the text that followed the match:
    // ".Site.Title | upper }}" becomes ".Site.Title }}".
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) {
      s.replace(p, from.size(), to);
    }
  };
  replace(" | upper", "");
  replace(" | urlize", "");
  replace(" | safeHTML", "");
  // An integer field stands in for each date, so the action remains but formats no time. The first
  // article then shows 300 in both places.
  replace("$p.Date.Format \"2006-01-02\"", "$p.WordCount");
  replace("$p.Date.Format \"Jan 2, 2006\"", "$p.WordCount");
  replace("printf \"%d articles\" (len .Pages)", "len .Pages");
  replace("{{ .Site.BuildTime }}", "{{ .Site.Year }}");
  return s;
}

void RunLayout(benchmark::State& state, const std::string& layout) {
  htmltmpl::Template t = Prepare(layout);
  Value data = MakePage();
  std::string out;
  // The first run escapes the template; it is not measured.
  if (Error err = t.Execute(out, data); err) {
    state.SkipWithError(err.message().c_str());
    return;
  }
  size_t bytes = 0;
  // Read after the setup and the first run, so neither is charged to the loop. That first run also
  // grew the output buffer to its full size, which keeps buffer growth out of the count.
  long allocs = g_allocations;
  for (auto _ : state) {
    out.clear();  // the output buffer keeps its capacity
    Error err = t.Execute(out, data);
    if (err) state.SkipWithError(err.message().c_str());
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // Must be read before the counters below are set, because adding an entry to that map allocates
  // too.
  long total = g_allocations - allocs;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["output_bytes"] = static_cast<double>(out.size());
  state.counters["allocs_per_exec"] =
      static_cast<double>(total) / static_cast<double>(state.iterations());
}

void BM_PageLayout(benchmark::State& state) { RunLayout(state, kLayout); }
BENCHMARK(BM_PageLayout);

// The gap between allocs_per_exec here and in BM_PageLayout is what function results and formatted
// dates cost.
void BM_PageLayoutWithoutNewValues(benchmark::State& state) {
  RunLayout(state, LayoutWithoutNewValues());
}
BENCHMARK(BM_PageLayoutWithoutNewValues);

// The same page, on several threads at once: one template and one page
// record shared by all threads, each with its own output buffer.
void BM_PageLayoutThreads(benchmark::State& state) {
  // The first thread to arrive initializes these statics while the others wait, so all threads get
  // the same two objects.
  static htmltmpl::Template t = Prepare();
  static Value data = MakePage();
  std::string out;
  // Fills this thread's buffer before timing. The library holds every thread at the start of the
  // loop until all have reached it, so none is timed while another is still warming up.
  if (Error err = t.Execute(out, data); err) std::abort();
  size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    if (Error err = t.Execute(out, data); err) std::abort();
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  // Each thread reports its own iterations and the library adds them up, so items_per_second is
  // the rate of all threads together.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Parsing the layout and escaping it (done once per template per build).
void BM_ParseAndEscape(benchmark::State& state) {
  Value data = MakePage();
  for (auto _ : state) {
    // The time covers building the function map, parsing, escaping and one full rendering into a
    // fresh string. Compare with BM_PageLayout to judge how much of it is rendering.
    htmltmpl::Template t = Prepare();
    std::string out;
    if (Error err = t.Execute(out, data); err) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ParseAndEscape);

}  // namespace

// --threads=N[,N...]: the thread counts of BM_PageLayoutThreads.
int main(int argc, char** argv) {
  std::vector<int> threads = {1, 2, 4, 8};
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    // The program name at index 0 always goes to rest, where the library expects it. The option
    // itself must be held back, or it would be reported as unrecognized below.
    if (i > 0 && std::strncmp(argv[i], "--threads=", 10) == 0) {
      // A given list replaces the defaults, and a later --threads replaces an earlier one.
      threads.clear();
      for (const char* p = argv[i] + 10; *p;) {
        char* end = nullptr;
        long n = std::strtol(p, &end, 10);
        // In "2,4" strtol stops at the comma, which is skipped, and then at the end of the text.
        // In "2x" the next pass starts at x and consumes nothing, so end == p rejects it. The
        // range is checked while n is still a long, so the cast below cannot overflow.
        if (end == p || n < 1 || n > 1024) {
          std::cerr << "--threads wants thread counts such as 1,2,4,8\n";
          return 2;
        }
        threads.push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
      }
      continue;
    }
    rest.push_back(argv[i]);
  }
  // Registered here and not by the macro, because the thread counts are known only once the
  // arguments are read.
  auto* b = benchmark::RegisterBenchmark("BM_PageLayoutThreads", BM_PageLayoutThreads);
  for (int n : threads) b->Threads(n);
  // Rates use wall-clock time, since CPU time would hide the time threads spend waiting for each
  // other.
  b->UseRealTime();
  int n = static_cast<int>(rest.size());
  // Takes out the flags the library knows and lowers n to match, so whatever remains is an
  // argument nobody understood.
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
