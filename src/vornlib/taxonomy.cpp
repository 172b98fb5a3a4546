// Taxonomy views: weighted page lists under a term, the taxonomy map and its
// ordered views, and the member tables templates reach them through.
#include "vornlib/taxonomy.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "helpers/path.h"
#include "platform/format/format.h"

namespace vorn::vornlib {

namespace {

const Type* pagePointerType() { return types::PointerTo(Page::RecordType()); }

// A missing page becomes a nil of the page pointer type rather than a value without a type, so a
// template can test it with "if" and still sees the expected type.
Value pageValueOrNil(Page* p) {
  if (!p) return Value::Nil(pagePointerType());
  return PageValue(vorn::Ref<Page>(p));
}

// The list behind a receiver: templates may hand in the list itself or a
// reference to it.
List listOf(const Value& v, const Type* fallback) {
  Value e = v.kind() == Kind::kPointer ? v.Elem() : v;
  // Any other kind gives an empty list of the fallback type, so a member called on an unsuitable
  // receiver finds no entries instead of failing.
  if (e.kind() != Kind::kList) return List(fallback);
  return e.AsList();
}

// The map counterpart of listOf: one pointer level is followed, and anything that is not a map
// gives an empty one.
Map mapOf(const Value& v, const Type* fallback) {
  Value e = v.kind() == Kind::kPointer ? v.Elem() : v;
  if (e.kind() != Kind::kMap) return Map(fallback);
  return e.AsMap();
}

// The handle works on the receiver's own storage, so a Sort or Swap made through it changes the
// list the template holds.
WeightedPages weightedPagesOf(const Value& v) {
  return WeightedPages(listOf(v, WeightedPagesType()));
}

Taxonomy taxonomyOf(const Value& v) { return Taxonomy(mapOf(v, TaxonomyType())); }

// The error a template sees for a position outside the list.
Error indexError(int64_t i, size_t len) {
  // Position 9 in a list of two gives "runtime error: index out of range [9] with length 2".
  return Error(Sprintf("runtime error: index out of range [%d] with length %d", i,
                       static_cast<int64_t>(len)));
}

// The sign is tested first, so the cast to unsigned only ever sees values from 0 up.
bool inRange(int64_t i, size_t len) { return i >= 0 && static_cast<uint64_t>(i) < len; }

// The order of weighted pages: weight ascending; for equal weights, the
// same instant by title, else newest first.
bool weightedPageLess(const WeightedPage& a, const WeightedPage& b) {
  // With (weight, day) pairs, (0, 9) comes before (0, 1), and both come before (1, 9): the date
  // matters only between equal weights.
  if (a.Weight != b.Weight) return a.Weight < b.Weight;
  // An entry without a page is ordered as if it had the zero date and an empty title, which keeps
  // the comparison defined for every record.
  static const Time zero_time;
  const Time& da = a.Page ? a.Page->Date : zero_time;
  const Time& db = b.Page ? b.Page->Date : zero_time;
  // Equal compares instants and not wall clocks, so 12:00 UTC and 13:00 at one hour east are the
  // same date and the title decides.
  if (da.Equal(db)) {
    static const std::string empty;
    const std::string& ta = a.Page ? a.Page->Title : empty;
    const std::string& tb = b.Page ? b.Page->Title : empty;
    return ta < tb;
  }
  return da.After(db);
}

// Both values must hold WeightedPage records, because the results of As are dereferenced directly.
bool valueLess(const Value& a, const Value& b) {
  return weightedPageLess(*a.As<WeightedPage>(), *b.As<WeightedPage>());
}

// Serialises the in-place sorts of weighted page lists across the program.
// Term lists are shared by every render task; a template that sorts one
// finds it already in order (the builder sorted it before rendering) and
// writes nothing, so readers on other tasks never see a list change under
// them in practice. Two sorts at once would race each other: hence one lock.
std::mutex& weightedPagesSortMu() {
  static std::mutex mu;
  return mu;
}

// Finds the first entry whose page has the id of p and returns the page beside it: the one before
// for a negative step, the one after otherwise. Null means that the list is empty or the page is
// not in it.
Page* neighbour(const WeightedPages& wp, const Page& p, int step) {
  size_t n = wp.size();
  if (n == 0) return nullptr;
  std::string id = p.UniqueID();
  for (size_t x = 0; x < n; ++x) {
    const WeightedPage* e = wp[x];
    // Pages match by unique id, so another Page object for the same source file is found too.
    // Entries without a page are passed over.
    if (!e || !e->Page || e->Page->UniqueID() != id) continue;
    // The ends wrap around. With three entries, stepping back from 0 gives 2 and stepping on from
    // 2 gives 0; in a list of one, the page is its own neighbour.
    size_t y = step < 0 ? (x == 0 ? n - 1 : x - 1) : (x + 1 == n ? 0 : x + 1);
    return wp[y]->Page.get();
  }
  return nullptr;
}

Value pagesOfEntry(const OrderedTaxonomyEntry& e) { return e.Pages().ToValue(); }

// Each member rebuilds a WeightedPages handle from its receiver. Lengths are narrowed to int,
// which is the type templates see.
std::vector<Method> weightedPagesMethods() {
  return {
      MakeMethod("Pages",
                 [](const Value& self) { return weightedPagesOf(self).Pages().ToValue(); }),
      MakeMethod("Prev",
                 [](const Value& self, Value cur) {
                   // A argument that is not a page skips the search and gives a typed nil, the
                   // same answer as for a page outside the list.
                   Page* p = AsPage(cur);
                   return pageValueOrNil(p ? weightedPagesOf(self).Prev(*p) : nullptr);
                 }),
      MakeMethod("Next",
                 [](const Value& self, Value cur) {
                   Page* p = AsPage(cur);
                   return pageValueOrNil(p ? weightedPagesOf(self).Next(*p) : nullptr);
                 }),
      MakeMethod("Len",
                 [](const Value& self) { return static_cast<int>(weightedPagesOf(self).Len()); }),
      MakeMethod("Count",
                 [](const Value& self) { return static_cast<int>(weightedPagesOf(self).Count()); }),
      // Swap and Sort give no result, so templates cannot call them; they
      // are listed because they are members of the type all the same.
      MakeMethod("Swap", [](const Value& self, int i, int j) { weightedPagesOf(self).Swap(i, j); }),
      MakeMethod("Less",
                 [](const Value& self, int i, int j) -> Result<bool> {
                   WeightedPages wp = weightedPagesOf(self);
                   // The range is checked here because WeightedPages::Less answers false for a bad
                   // position, which a template could not tell from a real answer. The first
                   // position is reported before the second.
                   if (!inRange(i, wp.size())) return {false, indexError(i, wp.size())};
                   if (!inRange(j, wp.size())) return {false, indexError(j, wp.size())};
                   return {wp.Less(i, j), Error()};
                 }),
      MakeMethod("Sort", [](const Value& self) { weightedPagesOf(self).Sort(); }),
  };
}

// Add is not in this table, so templates can look terms up but cannot file pages through it.
std::vector<Method> taxonomyMethods() {
  return {
      MakeMethod("Get", [](const Value& self,
                           std::string term) { return taxonomyOf(self).Get(term).ToValue(); }),
      MakeMethod("Count",
                 [](const Value& self, std::string term) {
                   return static_cast<int>(taxonomyOf(self).Count(term));
                 }),
      MakeMethod("TaxonomyArray",
                 [](const Value& self) { return Value(taxonomyOf(self).TaxonomyArray()); }),
      MakeMethod("Alphabetical",
                 [](const Value& self) { return Value(taxonomyOf(self).Alphabetical()); }),
      MakeMethod("ByCount", [](const Value& self) { return Value(taxonomyOf(self).ByCount()); }),
  };
}

std::vector<Method> orderedTaxonomyMethods() {
  return {
      MakeMethod("Reverse",
                 [](const Value& self) {
                   // Reversal happens in place. After ByCount or Alphabetical this touches only
                   // the list that call has just made, not the taxonomy.
                   List l = listOf(self, OrderedTaxonomyType());
                   return Value(ReverseOrderedTaxonomy(l));
                 }),
  };
}

}  // namespace

// ---- types -------------------------------------------------------------------

const Type* WeightedPage::RecordType() {
  // The type is built on the first call and kept, so every caller gets the same pointer. Page goes
  // through a function so that an empty reference shows as a typed nil.
  static const Type* t =
      RecordBuilder<WeightedPage>("vornlib.WeightedPage")
          .Field("Weight", &WeightedPage::Weight)
          .FieldFn("Page", pagePointerType(),
                   [](const WeightedPage& w) { return pageValueOrNil(w.Page.get()); })
          .Build();
  return t;
}

// The members name WeightedPagesType() only inside their bodies, which run later. Calling it while
// the table is being built would re-enter this static's own initialisation.
const Type* WeightedPagesType() {
  static const Type* t = Type::NewNamed("vornlib.WeightedPages", Kind::kList,
                                        weightedPagesMethods(), WeightedPage::RecordType());
  return t;
}

// The element type is passed before the key type: text keys lead to WeightedPages lists.
const Type* TaxonomyType() {
  static const Type* t = Type::NewNamed("vornlib.Taxonomy", Kind::kMap, taxonomyMethods(),
                                        WeightedPagesType(), types::String());
  return t;
}

const Type* TaxonomyListType() {
  static const Type* t =
      Type::NewNamed("vornlib.TaxonomyList", Kind::kMap, {}, TaxonomyType(), types::String());
  return t;
}

const Type* OrderedTaxonomyType() {
  static const Type* t =
      Type::NewNamed("vornlib.OrderedTaxonomy", Kind::kList, orderedTaxonomyMethods(),
                     OrderedTaxonomyEntry::RecordType());
  return t;
}

const Type* OrderedTaxonomyEntry::RecordType() {
  // Count goes through a lambda to give templates an int; the unary plus turns that lambda into a
  // plain function pointer.
  static const Type* t =
      RecordBuilder<OrderedTaxonomyEntry>("vornlib.OrderedTaxonomyEntry")
          .Field("Name", &OrderedTaxonomyEntry::Name)
          .FieldFn("WeightedPages", WeightedPagesType(),
                   [](const OrderedTaxonomyEntry& e) { return e.WeightedPages.ToValue(); })
          .Method("Pages", &pagesOfEntry)
          .Method(
              "Count", +[](const OrderedTaxonomyEntry& e) { return static_cast<int>(e.Count()); })
          .Method("Term", &OrderedTaxonomyEntry::Term)
          .Build();
  return t;
}

// ---- WeightedPages -----------------------------------------------------------

void WeightedPages::push_back(int64_t weight, const vorn::Ref<vornlib::Page>& page) {
  // Every call makes a new record, so one page can carry a different weight under each term. The
  // entry goes to the end whatever its weight; the order comes from a later Sort.
  auto w = MakeRef<WeightedPage>();
  w->Weight = weight;
  w->Page = page;
  list_.push_back(RecordVal(w));
}

Pages WeightedPages::Pages() const {
  vornlib::Pages out;
  out.list().reserve(size());
  for (size_t i = 0; i < size(); ++i) {
    const WeightedPage* e = (*this)[i];
    // An entry without a page still takes a slot, as nil, so positions in the result match those
    // in this list.
    out.list().push_back(pageValueOrNil(e ? e->Page.get() : nullptr));
  }
  return out;
}

Page* WeightedPages::Prev(const vornlib::Page& p) const { return neighbour(*this, p, -1); }

Page* WeightedPages::Next(const vornlib::Page& p) const { return neighbour(*this, p, +1); }

void WeightedPages::Swap(int64_t i, int64_t j) {
  // A bad position leaves the list as it is, without an error.
  if (!inRange(i, size()) || !inRange(j, size())) return;
  std::vector<Value>& elems = list_.mutable_elems();
  std::swap(elems[i], elems[j]);
}

bool WeightedPages::Less(int64_t i, int64_t j) const {
  // False for a bad position in either order, so callers that need to notice one must check the
  // range first, as the template member does.
  if (!inRange(i, size()) || !inRange(j, size())) return false;
  return weightedPageLess(*(*this)[i], *(*this)[j]);
}

void WeightedPages::Sort() {
  // Held over both the check and the write, so that a second sorter sees the finished order and
  // returns early.
  std::lock_guard<std::mutex> lock(weightedPagesSortMu());
  const std::vector<Value>& elems = list_.elems();
  // This path reads through elems() and never asks for mutable access, which is what leaves a
  // sorted shared list unwritten.
  if (std::is_sorted(elems.begin(), elems.end(), valueLess)) return;
  std::vector<Value> sorted = elems;
  // Works on a copy and moves the result in at the end. Entries with equal weight, date and title
  // keep the order they were added in.
  std::stable_sort(sorted.begin(), sorted.end(), valueLess);
  list_.mutable_elems() = std::move(sorted);
}

// ---- Taxonomy ------------------------------------------------------------------

std::string kp(std::string_view term) { return helpers::MakePathSanitized(term); }

// The term is normalised before the lookup, so "Web Dev" and "web-dev" reach the same list. The
// result shares the stored list, and sorting it sorts the taxonomy's entry; an unknown term gives
// a fresh empty list that is not stored.
WeightedPages Taxonomy::Get(std::string_view term) const {
  const Value* v = map_.Find(kp(term));
  if (!v || v->kind() != Kind::kList) return WeightedPages();
  return WeightedPages(v->AsList());
}

int64_t Taxonomy::Count(std::string_view term) const {
  // Uses the same key as Get, and an unknown term counts 0.
  const Value* v = map_.Find(kp(term));
  return v ? static_cast<int64_t>(v->Len()) : 0;
}

void Taxonomy::Add(std::string_view term, int64_t weight, const vorn::Ref<Page>& page,
                   bool keepAsWritten) {
  // A key kept as written bypasses kp, while Get and Count always apply it. "Kept As Written" is
  // therefore stored under that exact text but looked up under its normalised form, and not found.
  std::string key = keepAsWritten ? std::string(term) : kp(term);
  // A missing key, a value that is not a list and a nil list all go on to the branch below, which
  // stores a new list under the key.
  if (const Value* v = map_.Find(key); v && v->kind() == Kind::kList && !v->AsList().IsNil()) {
    // The stored list shares its storage with the view: the page is added
    // in place, without storing the list again.
    WeightedPages(v->AsList()).push_back(weight, page);
    return;
  }
  WeightedPages wp;
  wp.push_back(weight, page);
  map_.Set(key, wp.ToValue());
}

// Makes a new list of new entries, but each entry's WeightedPages still shares the term's stored
// list. Reordering the view is local; sorting an entry's pages is not.
List Taxonomy::TaxonomyArray() const {
  List out(OrderedTaxonomyType());
  out.reserve(map_.size());
  for (const auto& [key, value] : map_) {
    auto e = MakeRef<OrderedTaxonomyEntry>();
    // The name is the map key, so a normalised term appears as "web-dev" and not as it was
    // written.
    e->Name = key.kind() == Kind::kString ? key.AsString() : FormatValue(key);
    if (value.kind() == Kind::kList) e->WeightedPages = WeightedPages(value.AsList());
    out.push_back(RecordVal(e));
  }
  return out;
}

List Taxonomy::Alphabetical() const {
  List out = TaxonomyArray();
  // Plain string comparison: a key kept with a capital sorts before the lower-case ones.
  SortOrderedTaxonomy(
      [](const OrderedTaxonomyEntry& a, const OrderedTaxonomyEntry& b) { return a.Name < b.Name; },
      out);
  return out;
}

List Taxonomy::ByCount() const {
  List out = TaxonomyArray();
  // Largest count first. The sort is stable, so terms with equal counts stay in the order
  // TaxonomyArray gave them.
  SortOrderedTaxonomy([](const OrderedTaxonomyEntry& a,
                         const OrderedTaxonomyEntry& b) { return a.Count() > b.Count(); },
                      out);
  return out;
}

// ---- OrderedTaxonomy ---------------------------------------------------------------

void SortOrderedTaxonomy(const OIby& by, List& taxonomy) {
  // A nil list is left nil, without asking it for mutable elements.
  if (taxonomy.IsNil()) return;
  std::vector<Value>& elems = taxonomy.mutable_elems();
  // The predicate must be a strict ordering, false for equal entries, as std::stable_sort
  // requires. It is held by reference, for the length of this call only.
  std::stable_sort(elems.begin(), elems.end(), [&by](const Value& a, const Value& b) {
    return by(*a.As<OrderedTaxonomyEntry>(), *b.As<OrderedTaxonomyEntry>());
  });
}

List ReverseOrderedTaxonomy(List& taxonomy) {
  if (!taxonomy.IsNil()) {
    std::vector<Value>& elems = taxonomy.mutable_elems();
    std::reverse(elems.begin(), elems.end());
  }
  // The returned list shares storage with the argument, so the caller's own list reads reversed as
  // well.
  return taxonomy;
}

}  // namespace vorn::vornlib
