// Page lists: `Pages` with its orders, the program-wide cache of sorted
// copies, and the groupings (`PageGroup`, `PagesGroup`).
//
// A Pages list is a value-model list of type vornlib.Pages whose elements
// are *vornlib.Page values; the C++ class below is a thin handle over it.
// Copying a handle shares the list (as templates share it); operations that
// give "a new list" make new storage. Lists never own pages alone: the
// same page objects stand in many lists, which the cache tells apart by
// the identity of the pages in them.
//
// Threads: templates on many render tasks read the same lists at once and
// ask the cache for sorted copies (the cache locks itself). Nothing here
// writes a list that others may be reading: the in-place `Sort` that
// templates can call writes only when the list is out of order, under one
// program-wide lock, and the builder's own sorts run before rendering.
#pragma once

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vornlib/page.h"

namespace vorn::vornlib {

// vornlib.Pages: []*vornlib.Page with the template operations of this file.
const Type* PagesType();

class Pages {
 public:
  Pages() : list_(PagesType()) {}
  explicit Pages(List l) : list_(std::move(l)) {}
  explicit Pages(std::vector<vorn::Ref<Page>> pages);

  size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  // The page at i (never null in a well-formed list).
  Page* operator[](size_t i) const { return AsPage(list_[i]); }
  vorn::Ref<Page> at(size_t i) const { return vorn::Ref<Page>(AsPage(list_[i])); }
  void push_back(const vorn::Ref<Page>& p) { list_.push_back(PageValue(p)); }

  const List& list() const { return list_; }
  List& list() { return list_; }
  Value ToValue() const { return Value(list_); }

  // ---- template operations (pages_sort.cpp) ----
  int64_t Len() const { return static_cast<int64_t>(size()); }
  // In place, by DefaultPageSort, stably.
  void Sort();
  Pages Limit(int64_t n) const;
  Pages ByWeight() const;
  Pages ByTitle() const;
  Pages ByLinkTitle() const;
  Pages ByDate() const;
  Pages ByPublishDate() const;
  Pages ByLength() const;
  Pages Reverse() const;
  // Neighbours by UniqueID with wrap-around; null when p is not in the list.
  Page* Prev(const Page& p) const;
  Page* Next(const Page& p) const;

  // ---- groupings (pages_group.cpp); each gives a PagesGroup list value ----
  Result<Value> GroupBy(std::string_view key, std::span<const Value> order) const;
  Result<Value> GroupByParam(std::string_view key, std::span<const Value> order) const;
  Result<Value> GroupByDate(std::string_view layout, std::span<const Value> order) const;
  Result<Value> GroupByPublishDate(std::string_view layout, std::span<const Value> order) const;
  Result<Value> GroupByParamDate(std::string_view key, std::string_view layout,
                                 std::span<const Value> order) const;
  Result<Value> groupByDateField(const std::function<Pages(const Pages&)>& sorter,
                                 const std::function<std::string(const Page&)>& formatter,
                                 std::span<const Value> order) const;

 private:
  List list_;
};

// True for a vornlib.Pages value and for a reference to one.
bool IsPagesValue(const Value& v);

// An ordering: true when a goes before b.
using PageBy = std::function<bool(const Page& a, const Page& b)>;
// Sorts in place, stably.
void SortPages(const PageBy& by, Pages& pages);
// Weight ascending, then Date newest first (whole seconds), then LinkTitle,
// then FullFilePath.
extern const PageBy DefaultPageSort;

// The cache of sorted copies, keyed by sort name and input list.
class pageCache {
 public:
  // The ordered copy for (name, input): the cached one when an entry's
  // input list is probablyEqualPages to this one, else a new copy ordered
  // by apply (absent: input order) and added. The flag tells a hit.
  std::pair<Pages, bool> get(std::string_view name, const Pages& input,
                             const std::function<void(Pages&)>& apply);
  // Forgets every entry (each build starts with an empty cache).
  void clear();

 private:
  std::shared_mutex mu_;
  std::map<std::string, std::vector<std::pair<Pages, Pages>>, std::less<>> m_;
};
bool probablyEqualPages(const Pages& a, const Pages& b);
// The one program-wide cache.
pageCache& spc();
// Empties the program-wide caches that hold pages; each build calls it
// before it reads any page.
void ResetPageCaches();

// ---- groups -----------------------------------------------------------------------

// One group: a key and its pages.
class PageGroup : public Object {
 public:
  Value Key;
  vornlib::Pages Pages;
  static const Type* RecordType();
};

// vornlib.PagesGroup: []vornlib.PageGroup; Len counts pages, Reverse works
// in place.
const Type* PagesGroupType();

class PagesGroup {
 public:
  PagesGroup() : list_(PagesGroupType()) {}
  explicit PagesGroup(List l) : list_(std::move(l)) {}

  size_t size() const { return list_.size(); }  // number of groups
  PageGroup* operator[](size_t i) const { return list_[i].As<PageGroup>(); }
  void push_back(Value key, Pages pages);
  const List& list() const { return list_; }
  Value ToValue() const { return Value(list_); }

  // Total number of pages over all groups.
  int64_t Len() const;
  // Reverses the list in place and returns it.
  PagesGroup Reverse();

 private:
  List list_;
};

// The method tables of the named list types, assembled from the files that
// implement them.
std::vector<Method> pagesSortMethods();
std::vector<Method> pagesGroupMethods();

}  // namespace vorn::vornlib
