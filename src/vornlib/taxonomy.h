// Taxonomy views: the pages under a term with their weights, a taxonomy as
// a map from term key to weighted pages, and the ordered views templates
// ask for (alphabetical, by count).
//
// WeightedPages is a value-model list of type vornlib.WeightedPages whose
// elements are vornlib.WeightedPage records; Taxonomy is a map of type
// vornlib.Taxonomy from term key to WeightedPages; TaxonomyList maps a
// plural taxonomy name to its Taxonomy. The C++ classes are thin handles.
//
// Threads: the build fills taxonomies on one task before rendering; render
// tasks only read them. The ordered views make new lists on every call;
// the in-place Sort of a shared WeightedPages list writes only when it is
// out of order, under one program-wide lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "vornlib/pages.h"

namespace vorn::vornlib {

class WeightedPage : public Object {
 public:
  int64_t Weight = 0;
  vorn::Ref<vornlib::Page> Page;
  static const Type* RecordType();
};

const Type* WeightedPagesType();           // vornlib.WeightedPages
const Type* TaxonomyType();                // vornlib.Taxonomy
const Type* TaxonomyListType();            // vornlib.TaxonomyList
const Type* OrderedTaxonomyType();         // vornlib.OrderedTaxonomy

class WeightedPages {
 public:
  WeightedPages() : list_(WeightedPagesType()) {}
  explicit WeightedPages(List l) : list_(std::move(l)) {}

  size_t size() const { return list_.size(); }
  WeightedPage* operator[](size_t i) const { return list_[i].As<WeightedPage>(); }
  void push_back(int64_t weight, const vorn::Ref<vornlib::Page>& page);
  const List& list() const { return list_; }
  List& list() { return list_; }
  Value ToValue() const { return Value(list_); }

  // Template operations.
  vornlib::Pages Pages() const;
  Page* Prev(const vornlib::Page& p) const;
  Page* Next(const vornlib::Page& p) const;
  int64_t Len() const { return static_cast<int64_t>(size()); }
  int64_t Count() const { return Len(); }
  void Swap(int64_t i, int64_t j);
  bool Less(int64_t i, int64_t j) const;
  // In place, stably, by Less (the builder's sort; templates' calls write
  // only when the list is out of order).
  void Sort();

 private:
  List list_;
};

// The term key: MakePathSanitized of the term.
std::string kp(std::string_view term);

class Taxonomy {
 public:
  Taxonomy() : map_(TaxonomyType()) {}
  explicit Taxonomy(Map m) : map_(std::move(m)) {}

  const Map& map() const { return map_; }
  Value ToValue() const { return Value(map_); }

  // Template operations.
  WeightedPages Get(std::string_view term) const;
  int64_t Count(std::string_view term) const;
  void Add(std::string_view term, int64_t weight, const vorn::Ref<Page>& page, bool keepAsWritten);
  List TaxonomyArray() const;  // vornlib.OrderedTaxonomy
  List Alphabetical() const;
  List ByCount() const;

 private:
  Map map_;
};

class OrderedTaxonomyEntry : public Object {
 public:
  std::string Name;
  vornlib::WeightedPages WeightedPages;

  // Template operations.
  vornlib::Pages Pages() const { return WeightedPages.Pages(); }
  int64_t Count() const { return WeightedPages.Count(); }
  std::string Term() const { return Name; }

  static const Type* RecordType();
};

using OIby = std::function<bool(const OrderedTaxonomyEntry& a, const OrderedTaxonomyEntry& b)>;
// Sorts the OrderedTaxonomy list in place, stably.
void SortOrderedTaxonomy(const OIby& by, List& taxonomy);
// Reverses the OrderedTaxonomy list in place and returns it.
List ReverseOrderedTaxonomy(List& taxonomy);

}  // namespace vorn::vornlib
