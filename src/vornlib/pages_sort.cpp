// Page lists: the default page order, the in-place sorts, the named sorted
// copies served from the program-wide cache, Limit, Prev and Next, and the
// vornlib.Pages type that templates call these by name on.
#include <algorithm>

#include "vornlib/pages.h"

namespace vorn::vornlib {

namespace {

// Whole seconds since the epoch: orders by date ignore fractions of a second
// and the zone.
int64_t seconds(const Time& t) { return t.Unix(); }

bool defaultLess(const Page& a, const Page& b) {
  if (a.Weight != b.Weight) return a.Weight < b.Weight;
  int64_t da = seconds(a.Date), db = seconds(b.Date);
  if (da != db) return da > db;  // newest first
  // LinkTitle without copying: the sort of a whole site compares often.
  const std::string& la = a.linkTitle.empty() ? a.Title : a.linkTitle;
  const std::string& lb = b.linkTitle.empty() ? b.Title : b.linkTitle;
  if (la != lb) return la < lb;
  return a.FullFilePath() < b.FullFilePath();
}

// The program-wide lock of the in-place Sort that templates may call on
// lists other render tasks are reading.
std::mutex& inPlaceSortMu() {
  static std::mutex mu;
  return mu;
}

bool isSorted(const PageBy& by, const Pages& pages) {
  for (size_t i = 1; i < pages.size(); ++i) {
    if (by(*pages[i], *pages[i - 1])) return false;
  }
  return true;
}

void reverseInPlace(Pages& pages) {
  if (pages.empty()) return;
  std::vector<Value>& e = pages.list().mutable_elems();
  for (size_t i = 0, j = e.size() - 1; i < j; ++i, --j) std::swap(e[i], e[j]);
}

Pages sortedCopy(const Pages& input, std::string_view name, const PageBy& by) {
  return spc().get(name, input, [&by](Pages& copy) { SortPages(by, copy); }).first;
}

// The Pages list of a template receiver: the list itself or a reference to it.
Pages receiverPages(const Value& self) {
  Value v = self.kind() == Kind::kPointer ? self.Elem() : self;
  if (v.type() != PagesType()) return Pages();
  return Pages(v.AsList());
}

Value pageOrAbsent(Page* p) { return p ? PageValue(vorn::Ref<Page>(p)) : Value(); }

// The position of the first page whose UniqueID is p's, or -1.
int64_t indexOf(const Pages& pages, const Page& p) {
  std::string id = p.UniqueID();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i]->UniqueID() == id) return static_cast<int64_t>(i);
  }
  return -1;
}

}  // namespace

const PageBy DefaultPageSort = defaultLess;

Pages::Pages(std::vector<vorn::Ref<Page>> pages) : list_(PagesType()) {
  list_.reserve(pages.size());
  for (const auto& p : pages) list_.push_back(PageValue(p));
}

bool IsPagesValue(const Value& v) {
  if (v.type() == PagesType()) return true;
  return v.kind() == Kind::kPointer && v.type()->elem() == PagesType();
}

void SortPages(const PageBy& by, Pages& pages) {
  if (pages.size() < 2) return;
  std::vector<Value>& e = pages.list().mutable_elems();
  std::stable_sort(e.begin(), e.end(),
                   [&by](const Value& a, const Value& b) { return by(*AsPage(a), *AsPage(b)); });
}

// Templates may call Sort on lists that other render tasks read at the same
// time (the site's pages, a cached copy). Those lists are normally in the
// default order already (the builder sorts the site's pages before any
// rendering starts), so the order is checked without writing; only a list
// that is out of order is sorted, under one program-wide lock and after a
// second check, so two tasks never reorder one list at once.
void Pages::Sort() {
  if (isSorted(DefaultPageSort, *this)) return;
  std::lock_guard<std::mutex> lock(inPlaceSortMu());
  if (isSorted(DefaultPageSort, *this)) return;
  // Sort a copy and write back only the positions that change, each as
  // one element assignment: a reader never meets a moved-from element, and
  // every page it may still see stays alive in the copy meanwhile.
  Pages sorted(List(PagesType(), list_.elems()));
  SortPages(DefaultPageSort, sorted);
  for (size_t i = 0; i < size(); ++i) {
    if (AsPage(list_[i]) != sorted[i]) list_.Set(i, sorted.list()[i]);
  }
}

Pages Pages::Limit(int64_t n) const {
  if (n < 0) return Pages();
  if (size() <= static_cast<size_t>(n)) return *this;
  Pages out;
  out.list().reserve(static_cast<size_t>(n));
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) out.list().push_back(list_[i]);
  return out;
}

Pages Pages::ByWeight() const { return sortedCopy(*this, "pageSort.ByWeight", DefaultPageSort); }

Pages Pages::ByTitle() const {
  static const PageBy by = [](const Page& a, const Page& b) { return a.Title < b.Title; };
  return sortedCopy(*this, "pageSort.ByTitle", by);
}

Pages Pages::ByLinkTitle() const {
  // The link title as front matter set it: no fall-back to the title.
  static const PageBy by = [](const Page& a, const Page& b) { return a.linkTitle < b.linkTitle; };
  return sortedCopy(*this, "pageSort.ByLinkTitle", by);
}

Pages Pages::ByDate() const {
  static const PageBy by = [](const Page& a, const Page& b) {
    return seconds(a.Date) < seconds(b.Date);
  };
  return sortedCopy(*this, "pageSort.ByDate", by);
}

Pages Pages::ByPublishDate() const {
  static const PageBy by = [](const Page& a, const Page& b) {
    return seconds(a.PublishDate) < seconds(b.PublishDate);
  };
  return sortedCopy(*this, "pageSort.ByPublishDate", by);
}

Pages Pages::ByLength() const {
  static const PageBy by = [](const Page& a, const Page& b) {
    return a.Content().Len() < b.Content().Len();
  };
  return sortedCopy(*this, "pageSort.ByLength", by);
}

Pages Pages::Reverse() const { return spc().get("pageSort.Reverse", *this, reverseInPlace).first; }

Page* Pages::Prev(const Page& p) const {
  int64_t i = indexOf(*this, p);
  if (i < 0) return nullptr;
  return (*this)[i == 0 ? size() - 1 : static_cast<size_t>(i) - 1];
}

Page* Pages::Next(const Page& p) const {
  int64_t i = indexOf(*this, p);
  if (i < 0) return nullptr;
  return (*this)[static_cast<size_t>(i) + 1 == size() ? 0 : static_cast<size_t>(i) + 1];
}

// ---- the cache of sorted copies ----------------------------------------------------

bool probablyEqualPages(const Pages& a, const Pages& b) {
  bool a_nil = a.list().IsNil(), b_nil = b.list().IsNil();
  if (a_nil || b_nil) return a_nil && b_nil;
  if (a.size() != b.size()) return false;
  size_t n = a.size();
  if (n == 0) return true;
  size_t step = n < 50 ? 1 : n / 10;
  for (size_t i = 0; i < n; i += step) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

std::pair<Pages, bool> pageCache::get(std::string_view name, const Pages& input,
                                      const std::function<void(Pages&)>& apply) {
  auto find = [&]() -> const Pages* {
    auto it = m_.find(name);
    if (it == m_.end()) return nullptr;
    for (const auto& [in, copy] : it->second) {
      if (probablyEqualPages(in, input)) return &copy;
    }
    return nullptr;
  };
  {
    std::shared_lock<std::shared_mutex> lock(mu_);
    if (const Pages* hit = find()) return {*hit, true};
  }
  std::unique_lock<std::shared_mutex> lock(mu_);
  // Another task may have added the entry between the two locks.
  if (const Pages* hit = find()) return {*hit, true};
  Pages copy;
  copy.list().reserve(input.size());
  for (const Value& v : input.list()) copy.list().push_back(v);
  if (apply) apply(copy);
  auto it = m_.find(name);
  if (it == m_.end()) it = m_.emplace(std::string(name), std::vector<std::pair<Pages, Pages>>()).first;
  it->second.emplace_back(input, copy);
  return {copy, false};
}

void pageCache::clear() {
  std::unique_lock<std::shared_mutex> lock(mu_);
  m_.clear();
}

pageCache& spc() {
  static pageCache cache;
  return cache;
}

void ResetPageCaches() { spc().clear(); }

// ---- the template type -----------------------------------------------------------

std::vector<Method> pagesSortMethods() {
  using Copy = Pages (Pages::*)() const;
  auto copy = [](std::string name, Copy fn) {
    return MakeMethod(std::move(name),
                      [fn](const Value& self) { return (receiverPages(self).*fn)().ToValue(); });
  };
  std::vector<Method> m;
  m.push_back(MakeMethod("Len", [](const Value& self) {
    return static_cast<int>(receiverPages(self).size());
  }));
  m.push_back(MakeMethod("Sort", [](const Value& self) { receiverPages(self).Sort(); }));
  m.push_back(MakeMethod("Limit", [](const Value& self, int n) {
    return receiverPages(self).Limit(n).ToValue();
  }));
  m.push_back(copy("ByWeight", &Pages::ByWeight));
  m.push_back(copy("ByTitle", &Pages::ByTitle));
  m.push_back(copy("ByLinkTitle", &Pages::ByLinkTitle));
  m.push_back(copy("ByDate", &Pages::ByDate));
  m.push_back(copy("ByPublishDate", &Pages::ByPublishDate));
  m.push_back(copy("ByLength", &Pages::ByLength));
  m.push_back(copy("Reverse", &Pages::Reverse));
  m.push_back(MakeMethod("Prev", [](const Value& self, const Value& page) {
    Page* p = AsPage(page);
    return p ? pageOrAbsent(receiverPages(self).Prev(*p)) : Value();
  }));
  m.push_back(MakeMethod("Next", [](const Value& self, const Value& page) {
    Page* p = AsPage(page);
    return p ? pageOrAbsent(receiverPages(self).Next(*p)) : Value();
  }));
  return m;
}

const Type* PagesType() {
  static const Type* t = [] {
    std::vector<Method> methods = pagesSortMethods();
    for (Method& m : pagesGroupMethods()) methods.push_back(std::move(m));
    return Type::NewNamed("vornlib.Pages", Kind::kList, std::move(methods),
                          types::PointerTo(Page::RecordType()));
  }();
  return t;
}

}  // namespace vorn::vornlib
