// Pagination: cutting a page list (or a list of groups) into pagers, the
// pager records templates read, and the node operations that build a
// node's pagination once.
#include "vornlib/pagination.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "helpers/url.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"
#include "platform/path/path.h"
#include "tolv/tolv.h"
#include "vornlib/site_info.h"

namespace vorn::vornlib {

namespace {

// Type checks by name first: the group types are only asked for when a
// value of that name exists, so code that never sees groups never builds
// their member tables.
bool isPagesGroupValue(const Value& v) {
  return v.kind() == Kind::kList && v.type()->name() == "vornlib.PagesGroup" &&
         v.type() == PagesGroupType();
}

// The PageGroup behind a vornlib.PageGroup or *vornlib.PageGroup value.
const PageGroup* asPageGroup(const Value& v) {
  const Type* t = v.type();
  // An absent value has no type, so this test comes before any use of t.
  if (!t) return nullptr;
  if (t->kind() == Kind::kPointer) t = t->elem();
  if (t->kind() != Kind::kRecord || t->name() != "vornlib.PageGroup") return nullptr;
  if (t != PageGroup::RecordType()) return nullptr;
  return v.As<PageGroup>();
}

// Weighted lists belong to the taxonomies; their elements are read through
// the member table (the field "Page" of each vornlib.WeightedPage).
bool isWeightedPagesValue(const Value& v) {
  return v.kind() == Kind::kList && v.type()->name() == "vornlib.WeightedPages";
}

// Elements that are absent, lack a Page field or hold no page there are skipped, so the result can
// be shorter than the input. The order of the rest is kept.
Pages weightedToPages(const Value& v) {
  Pages out;
  for (const Value& e : v.AsList()) {
    if (!e.IsValid()) continue;
    Member m = e.type()->Lookup("Page");
    if (!m.field) continue;
    Value pv = m.field->get(m.Receiver(e));
    if (Page* p = AsPage(pv)) out.push_back(vorn::Ref<Page>(p));
  }
  return out;
}

// Handed out by pagers that have no chunk of the asked kind. Nothing writes
// them: a template's in-place Sort of an empty list changes nothing.
const Pages& paginatorEmptyPages() {
  // Created on first use and never deleted, so values that refer to it stay valid while the
  // program shuts down.
  static const Pages* p = new Pages();
  return *p;
}

const PagesGroup& paginatorEmptyPageGroups() {
  static const PagesGroup* g = new PagesGroup();
  return *g;
}

// The first page over all groups, or null.
Page* firstGroupedPage(const PagesGroup& groups) {
  // Null and empty groups are passed over, so the answer does not depend on the first group having
  // pages.
  for (size_t i = 0; i < groups.size(); ++i) {
    if (const PageGroup* g = groups[i]; g && !g->Pages.empty()) return g->Pages[0];
  }
  return nullptr;
}

// One page with the key of its group, the form splitPageGroups flattens groups into before cutting
// them.
struct keyPage {
  Value key;
  vorn::Ref<Page> page;
};

// Tells a pagination built by Paginator from one built by Paginate. The marker cannot clash with a
// list given to Paginate: toPages rejects a string, so that building fails before a source is
// stored.
bool isPaginatorSource(const Value& source) {
  return source.type() == types::String() && source.AsString() == "paginator";
}

// Compares the options as given, not the sizes they resolve to. A call without options and a call
// naming the configured size therefore count as different, because one has zero options and the
// other has one.
bool sameOptions(const std::vector<Value>& stored, std::span<const Value> given) {
  if (stored.size() != given.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (!DeepEqual(stored[i], given[i])) return false;
  }
  return true;
}

}  // namespace

// ---- records -------------------------------------------------------------------

const Type* PagersType() {
  // Building this type asks for Pager's record type, so that one must not ask for this type while
  // it is being built: entering a static's initializer again from within itself is undefined.
  static const Type* t =
      Type::NewNamed("vornlib.pagers", Kind::kList, {}, types::PointerTo(Pager::RecordType()));
  return t;
}

// A list without pages still has one pager, so a section with nothing in it gets a first page.
// With size 10, 25 pages give 3 pagers and 0 pages give 1.
int64_t paginator::numberOfPagers() const {
  return paginatedElements.empty() ? 1 : static_cast<int64_t>(paginatedElements.size());
}

// Makes new Pager records on each call, numbered from 1, that all refer to this paginator.
List paginator::Pagers() const {
  List l(PagersType());
  int64_t n = numberOfPagers();
  l.reserve(static_cast<size_t>(n));
  // The Ref needs a non-const pointer, hence the cast. It shares ownership of this object, which
  // therefore has to be held by a Ref already, as the ones from newPaginator are.
  vorn::Ref<paginator> self(const_cast<paginator*>(this));
  for (int64_t i = 1; i <= n; ++i) l.push_back(PagerValue(MakeRef<Pager>(i, self)));
  return l;
}

const Type* paginator::RecordType() {
  // Two paginators are equal only if they are the same object; building twice from the same pages
  // gives unequal ones.
  static const Type* t = RecordBuilder<paginator>("vornlib.paginator").ComparedByIdentity().Build();
  return t;
}

// The address is worked out again on each call from the number alone; nothing is stored in the
// pager.
Value Pager::URL() const { return Html(p->urlFactory(number)); }

// Pager numbers start at 1 and the chunks at 0, so pager 3 reads chunk 2. A number outside the
// range gives the shared empty list instead of reading past the chunks.
Value Pager::element() const {
  if (number < 1 || number > p->TotalPages()) return paginatorEmptyPages().ToValue();
  return p->paginatedElements[static_cast<size_t>(number - 1)];
}

// A pager holds either plain pages or groups. Asked for the other kind, this method and PageGroups
// return an empty list, so a template that ranges over it prints nothing instead of failing.
Value Pager::Pages() const {
  Value e = element();
  if (e.type() == PagesType()) return e;
  return paginatorEmptyPages().ToValue();
}

Value Pager::PageGroups() const {
  Value e = element();
  if (isPagesGroupValue(e)) return e;
  return paginatorEmptyPageGroups().ToValue();
}

int64_t Pager::NumberOfElements() const {
  Value e = element();
  // For groups the length of the outer list would count groups. PagesGroup::Len is the measure
  // that newPaginatorFromPageGroups also uses for the total, so the two numbers can be compared.
  if (isPagesGroupValue(e)) return PagesGroup(e.AsList()).Len();
  return static_cast<int64_t>(e.Len());
}

bool Pager::HasPrev() const { return number > 1; }

Value Pager::Prev() const {
  // The absent value makes a template's "with .Prev" skip its body on the first pager; Next does
  // the same on the last one.
  if (!HasPrev()) return Value();
  return PagerValue(MakeRef<Pager>(number - 1, p));
}

bool Pager::HasNext() const { return number < p->TotalPages(); }

Value Pager::Next() const {
  if (!HasNext()) return Value();
  return PagerValue(MakeRef<Pager>(number + 1, p));
}

Value Pager::First() const { return PagerValue(MakeRef<Pager>(1, p)); }

// Uses numberOfPagers, which is at least 1, so the last pager of an empty list is pager 1 and not
// pager 0.
Value Pager::Last() const { return PagerValue(MakeRef<Pager>(p->numberOfPagers(), p)); }

// Finds a page of this pager by its index from 0, counting through the groups as if they were one
// list. An index out of range, negative ones included, gives a null page without an error.
Result<vorn::Ref<Page>> Pager::page(int64_t index) const {
  if (index < 0) return {vorn::Ref<Page>(), Error()};
  Value e = element();
  if (e.type() == PagesType()) {
    vornlib::Pages pages(e.AsList());
    if (static_cast<size_t>(index) < pages.size()) return {pages.at(static_cast<size_t>(index)), Error()};
    return {vorn::Ref<Page>(), Error()};
  }
  if (isPagesGroupValue(e)) {
    PagesGroup groups(e.AsList());
    // i is the index of the group's first page. With groups of 3 and 2 pages, index 4 is not below
    // 3, so i becomes 3; 4 is below 3 + 2, and the page is number 4 - 3 = 1 of the second group.
    int64_t i = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
      const PageGroup* group = groups[g];
      if (!group) continue;
      int64_t n = static_cast<int64_t>(group->Pages.size());
      if (index < i + n) return {group->Pages.at(static_cast<size_t>(index - i)), Error()};
      i += n;
    }
  }
  return {vorn::Ref<Page>(), Error()};
}

// The counts are "int" to templates, as list lengths and template
// constants are.
const Type* Pager::RecordType() {
  static const Type* t =
      RecordBuilder<Pager>("vornlib.Pager")
          .FieldFn("number", types::Int64(), [](const Pager& pg) { return Value::Int64(pg.number); })
          .FieldFn("paginator", types::PointerTo(paginator::RecordType()),
                   [](const Pager& pg) { return RecordPtr(pg.p); })
          .Method("PageNumber", +[](const Pager& pg) { return static_cast<int>(pg.PageNumber()); })
          .Method("URL", &Pager::URL)
          .Method("Pages", &Pager::Pages)
          .Method("PageGroups", &Pager::PageGroups)
          .Method("NumberOfElements",
                  +[](const Pager& pg) { return static_cast<int>(pg.NumberOfElements()); })
          .Method("HasPrev", &Pager::HasPrev)
          .Method("Prev", &Pager::Prev)
          .Method("HasNext", &Pager::HasNext)
          .Method("Next", &Pager::Next)
          .Method("First", &Pager::First)
          .Method("Last", &Pager::Last)
          .Method("Pagers", +[](const Pager& pg) { return pg.p->Pagers(); })
          .Method("PageSize", +[](const Pager& pg) { return static_cast<int>(pg.p->PageSize()); })
          .Method("TotalPages", +[](const Pager& pg) { return static_cast<int>(pg.p->TotalPages()); })
          .Method("TotalNumberOfElements",
                  +[](const Pager& pg) { return static_cast<int>(pg.p->TotalNumberOfElements()); })
          .Build();
  return t;
}

// ---- building ------------------------------------------------------------------

Result<int64_t> resolvePagerSize(std::span<const Value> options) {
  // The configured size is returned unchecked; paginatePages rejects it if it is not positive. A
  // size given as an option is checked here, so the two mistakes get different messages.
  if (options.empty()) return {ombri::GetInt("paginate"), Error()};
  if (options.size() > 1) {
    return {-1, Error("too many arguments, 'pager size' is currently the only option")};
  }
  auto [size, err] = tolv::ToIntE(options[0]);
  if (err || size <= 0) return {-1, Error("'pager size' must be a positive integer")};
  return {size, Error()};
}

// Cuts seq into chunks held by one paginator and returns one Pager for each, all sharing it. On
// success there is at least one pager, even for an empty list, which lets buildPagination take the
// first.
Result<std::vector<vorn::Ref<Pager>>> paginatePages(const Value& seq, int64_t pagerSize,
                                                    std::string_view section) {
  if (pagerSize <= 0) {
    return {{}, Error("'paginate' configuration setting must be positive to paginate")};
  }
  // The pagers of a page such as post/first.html go below post/first/, so the suffix must not end
  // up inside the path.
  if (section.ends_with(".html")) section.remove_suffix(5);
  paginationURLFactory factory = newPaginationURLFactory({std::string(section)});

  vorn::Ref<paginator> pag;
  // Grouped lists are handled first because toPages does not accept them.
  if (isPagesGroupValue(seq)) {
    auto [p, err] = newPaginatorFromPageGroups(PagesGroup(seq.AsList()), pagerSize, std::move(factory));
    if (err) return {{}, err};
    pag = std::move(p);
  } else {
    auto [pages, err] = toPages(seq);
    if (err) return {{}, err};
    auto [p, perr] = newPaginatorFromPages(pages, pagerSize, std::move(factory));
    if (perr) return {{}, perr};
    pag = std::move(p);
  }
  std::vector<vorn::Ref<Pager>> pagers;
  for (int64_t i = 1; i <= pag->numberOfPagers(); ++i) pagers.push_back(MakeRef<Pager>(i, pag));
  return {std::move(pagers), Error()};
}

// Accepts a single page group, a page list, a reference to a page list, or a weighted list.
// Anything else is an error that names the type, a list of groups included.
Result<Pages> toPages(const Value& seq) {
  if (const PageGroup* g = asPageGroup(seq)) return {g->Pages, Error()};
  if (seq.type() == PagesType()) return {Pages(seq.AsList()), Error()};
  if (seq.kind() == Kind::kPointer) {
    Value target = seq.Elem();
    if (target.type() == PagesType()) return {Pages(target.AsList()), Error()};
  }
  if (isWeightedPagesValue(seq)) return {weightedToPages(seq), Error()};
  return {Pages(), Error(Sprintf("unsupported type in paginate, got %T", seq))};
}

// A cheap test that two calls of Paginate got the same list, used instead of comparing page by
// page. It looks at type, length and first page, so two lists of 10 pages with the same first page
// count as equal even if the other 9 differ.
bool probablyEqualPageLists(const Value& a, const Value& b) {
  if (a.IsAbsent() || b.IsAbsent()) return a.IsAbsent() && b.IsAbsent();
  if (a.type() != b.type()) return false;

  if (isPagesGroupValue(a)) {
    PagesGroup ga(a.AsList());
    PagesGroup gb(b.AsList());
    if (ga.size() != gb.size()) return false;
    if (ga.size() == 0) return true;
    // The same number of groups can hold different numbers of pages, so both are compared.
    if (ga.Len() != gb.Len()) return false;
    // The first page over all groups: a first group may be empty.
    return firstGroupedPage(ga) == firstGroupedPage(gb);
  }

  auto [pa, erra] = toPages(a);
  auto [pb, errb] = toPages(b);
  if (erra && errb) return true;  // probably the same wrong type
  // If just one conversion failed, its list is empty and is compared by size like any other.
  if (pa.size() != pb.size()) return false;
  if (pa.empty()) return true;
  return pa[0] == pb[0];
}

// Cuts the list into runs of size pages, the last one possibly shorter: 25 pages at size 10 start
// at 0, 10 and 20 and give 10, 10 and 5. An empty list gives no chunks.
std::vector<Pages> splitPages(const Pages& pages, int64_t size) {
  std::vector<Pages> chunks;
  // A size of 0 would leave low where it is and the loop would never end.
  if (size <= 0) return chunks;
  const size_t n = static_cast<size_t>(size);
  for (size_t low = 0; low < pages.size(); low += n) {
    Pages chunk;
    size_t high = std::min(low + n, pages.size());
    chunk.list().reserve(high - low);
    for (size_t i = low; i < high; ++i) chunk.push_back(pages.at(i));
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

// Cuts by pages, not by groups, so a group that crosses a boundary appears on both pagers under
// the same key. Group A with 3 pages and B with 2 at size 2 give A A, then A B, then B. Groups
// without pages vanish, since nothing of them reaches the flat list.
std::vector<PagesGroup> splitPageGroups(const PagesGroup& groups, int64_t size) {
  std::vector<PagesGroup> chunks;
  if (size <= 0) return chunks;

  std::vector<keyPage> flat;
  for (size_t g = 0; g < groups.size(); ++g) {
    const PageGroup* group = groups[g];
    if (!group) continue;
    for (size_t i = 0; i < group->Pages.size(); ++i) flat.push_back({group->Key, group->Pages.at(i)});
  }

  const size_t n = static_cast<size_t>(size);
  for (size_t low = 0; low < flat.size(); low += n) {
    size_t high = std::min(low + n, flat.size());
    PagesGroup chunk;
    // A group is added once its pages on this pager are known.
    Value key = flat[low].key;
    Pages pages;
    for (size_t i = low; i < high; ++i) {
      // A change of key ends the current group. The first page of a chunk is skipped because key
      // was just taken from it. Neighbouring groups with equal keys become one here.
      if (i > low && !DeepEqual(flat[i].key, key)) {
        chunk.push_back(key, pages);
        key = flat[i].key;
        // A new list, not the old one emptied: copies of a Pages share storage, and the group just
        // added may still be using it.
        pages = Pages();
      }
      pages.push_back(flat[i].page);
    }
    // No change of key follows the last group of a chunk, so it is added here. It has at least one
    // page because low is below flat.size().
    chunk.push_back(key, pages);
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

Result<vorn::Ref<paginator>> newPaginatorFromPages(const Pages& pages, int64_t size,
                                                   paginationURLFactory factory) {
  // Without this check splitPages would return no chunks for a bad size, and the result would look
  // like an empty list.
  if (size <= 0) return {vorn::Ref<paginator>(), Error("Paginator size must be positive")};
  std::vector<Value> elements;
  for (Pages& chunk : splitPages(pages, size)) elements.push_back(chunk.ToValue());
  return {newPaginator(std::move(elements), static_cast<int64_t>(pages.size()), size, std::move(factory)),
          Error()};
}

Result<vorn::Ref<paginator>> newPaginatorFromPageGroups(const PagesGroup& groups, int64_t size,
                                                        paginationURLFactory factory) {
  if (size <= 0) return {vorn::Ref<paginator>(), Error("Paginator size must be positive")};
  std::vector<Value> elements;
  for (PagesGroup& chunk : splitPageGroups(groups, size)) elements.push_back(chunk.ToValue());
  // The total is taken from the groups as a whole, before cutting, so a group split over two
  // pagers is not counted twice.
  return {newPaginator(std::move(elements), groups.Len(), size, std::move(factory)), Error()};
}

// Leaves source and options unset. buildPagination fills them in, and Paginate reads them to
// compare a later call with the first.
vorn::Ref<paginator> newPaginator(std::vector<Value> elements, int64_t total, int64_t size,
                                  paginationURLFactory factory) {
  auto p = MakeRef<paginator>();
  p->paginatedElements = std::move(elements);
  p->total = total;
  p->size = size;
  p->urlFactory = std::move(factory);
  return p;
}

// Reads paginatePath once, when the factory is made, so all pagers of one paginator use the same
// setting.
paginationURLFactory newPaginationURLFactory(std::vector<std::string> pathElements) {
  std::string paginate_path = ombri::GetString("paginatePath");
  // These views point into pathElements and are used just for the join. The returned function
  // outlives this call, so it takes strings of its own.
  std::vector<std::string_view> parts(pathElements.begin(), pathElements.end());
  // The joined path is the same for every pager: join once.
  std::string base = path::Join(parts);
  return [base = std::move(base), paginate_path = std::move(paginate_path)](int64_t n) {
    // The first pager lives at the list's own address. With base "post" and paginate path "page",
    // number 1 gives /post/ and number 3 gives /post/page/3/, before URLizeAndPrep.
    std::string rel = n == 1 ? "/" + base + "/"
                             : "/" + base + "/" + paginate_path + "/" + std::to_string(n) + "/";
    return helpers::URLizeAndPrep(rel);
  };
}

// ---- the node operations ---------------------------------------------------------

vorn::Ref<Pager> Node::pager() const {
  // Returns a Ref copied under the lock, so the caller can go on using the pager even if another
  // one is set meanwhile.
  std::lock_guard<std::mutex> lock(paginatorMu_);
  return paginator_;
}

// Does not go through paginatorInit, so it replaces a pager that was already built, and later
// calls see the new one.
void Node::setPaginator(vorn::Ref<Pager> p) {
  std::lock_guard<std::mutex> lock(paginatorMu_);
  paginator_ = std::move(p);
}

namespace {

// The run-once body shared by Paginator and Paginate: the pagers of seq,
// with the building call's source and options kept in their paginator and
// the number of chunks added to the site's count. Null with no error never
// happens: every successful building has at least one pager.
Result<vorn::Ref<Pager>> buildPagination(const Value& seq, int64_t size, const Value& source,
                                         std::span<const Value> options, std::string_view url,
                                         SiteInfo* site) {
  auto [pagers, err] = paginatePages(seq, size, url);
  if (err) return {vorn::Ref<Pager>(), err};
  if (pagers.empty()) return {vorn::Ref<Pager>(), Error()};
  vorn::Ref<Pager> first = pagers.front();
  // Source and options are kept on the paginator, not on the pager, so all pagers that share it
  // carry them. A node that is handed pager 2 can then still check its Paginate call against the
  // first one.
  first->p->source = source;
  // The span borrows the caller's options, so they are copied to outlive the call.
  first->p->options.assign(options.begin(), options.end());
  // Runs inside the run-once guard, so a node adds its pagers once however often templates ask. A
  // node whose pager was set beforehand adds nothing.
  if (site) site->addToPaginationPageCount(static_cast<uint64_t>(first->p->TotalPages()));
  return {first, Error()};
}

}  // namespace

// Both operations share the node's guard: only the first call of either
// builds. A failed building keeps its error in the guard, so every later
// call on the node returns that same error. A pager set before the first
// call (the renderer's, for pagers 2 and later) is kept as it is.
Result<Value> Node::Paginator(std::span<const Value> options) const {
  // Checked before the guard, so a bad option fails this call without using up the node's one
  // building. Once a pager exists, a different valid size has no effect here: the existing pager
  // is returned.
  auto [size, err] = resolvePagerSize(options);
  if (err) return {Value(), err};
  Error init_err = paginatorInit.Do([&]() -> Error {
    if (pager()) return Error();
    // Stores the marker string in place of the page list, so a later Paginate can tell that this
    // pagination came from Paginator.
    auto [first, build_err] = buildPagination(Data.Get("Pages"), size, Value::String("paginator"),
                                              options, URLPath.URL, Site.get());
    if (build_err) return build_err;
    // Taken after the building, so the lock is not held during the work. It must not be held when
    // pager() is called, which locks the same mutex and would block on itself.
    std::lock_guard<std::mutex> lock(paginatorMu_);
    paginator_ = std::move(first);
    return Error();
  });
  if (init_err) return {Value(), init_err};
  vorn::Ref<Pager> p = pager();
  if (!p) return {Value(), Error()};
  return {PagerValue(p), Error()};
}

// Unlike Paginator, this takes the list from the template, so repeated calls can disagree. The
// first call builds; each call, the first included, is then compared with what the pager's
// paginator has stored.
Result<Value> Node::Paginate(const Value& seq, std::span<const Value> options) const {
  auto [size, err] = resolvePagerSize(options);
  if (err) return {Value(), err};
  Error init_err = paginatorInit.Do([&]() -> Error {
    if (pager()) return Error();
    // The list is passed twice: once to be cut into pagers, and once as the source that later
    // calls are compared with.
    auto [first, build_err] = buildPagination(seq, size, seq, options, URLPath.URL, Site.get());
    if (build_err) return build_err;
    std::lock_guard<std::mutex> lock(paginatorMu_);
    paginator_ = std::move(first);
    return Error();
  });
  if (init_err) return {Value(), init_err};
  vorn::Ref<Pager> p = pager();
  if (!p) return {Value(), Error()};
  // Checked before the comparison below, where the marker string would just look like a different
  // list and give a less helpful message.
  if (isPaginatorSource(p->p->source)) {
    return {Value(), Error("a Paginator was previously built for this Node without filters; look for "
                           "earlier .Paginator usage")};
  }
  // Returning the existing pager for other arguments would show the wrong pages without notice. A
  // first call with size 5 and a second with size 10 on the same list ends here.
  if (!sameOptions(p->p->options, options) || !probablyEqualPageLists(p->p->source, seq)) {
    return {Value(), Error("invoked multiple times with different arguments")};
  }
  return {PagerValue(p), Error()};
}

}  // namespace vorn::vornlib
