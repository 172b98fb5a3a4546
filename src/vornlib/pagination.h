// Pagination: a list cut into pagers of a fixed size, each with its number
// and URL, all sharing one `paginator` record.
//
// A node builds its pagination once (Node::Paginator or Node::Paginate,
// under the node's run-once guard); the first pager lives in the node.
// Pager records are small handles {number, paginator} made on demand, and
// compare by their number and the identity of their paginator, so
// `eq . $pager` in a template tells pagers apart. Pagers are only read once
// built; the site's pager counter is added to atomically.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "vornlib/pages.h"

namespace vorn::vornlib {

using paginationURLFactory = std::function<std::string(int64_t)>;

// The state shared by the pagers of one pagination.
class paginator : public Object {
 public:
  std::vector<Value> paginatedElements;  // each a Pages or a PagesGroup list value
  paginationURLFactory urlFactory;
  int64_t total = 0;
  int64_t size = 0;
  Value source;                // the list given to Paginate, or the text "paginator"
  std::vector<Value> options;  // the extra arguments of the building call

  // Number of pagers: one per chunk, and one when there is none.
  int64_t numberOfPagers() const;
  // Template operations, reached through every pager.
  List Pagers() const;  // vornlib.pagers: []*vornlib.Pager
  int64_t PageSize() const { return size; }
  int64_t TotalPages() const { return static_cast<int64_t>(paginatedElements.size()); }
  int64_t TotalNumberOfElements() const { return total; }

  static const Type* RecordType();
};

class Pager : public Object {
 public:
  Pager(int64_t number, vorn::Ref<vornlib::paginator> p) : number(number), p(std::move(p)) {}

  int64_t number;  // from 1
  vorn::Ref<vornlib::paginator> p;

  // Template operations.
  int64_t PageNumber() const { return number; }
  Value URL() const;  // template.HTML
  Value Pages() const;
  Value PageGroups() const;
  int64_t NumberOfElements() const;
  bool HasPrev() const;
  Value Prev() const;  // *Pager or absent
  bool HasNext() const;
  Value Next() const;
  Value First() const;
  Value Last() const;

  // The chunk (an empty Pages when there is none) and one page of it.
  Value element() const;
  Result<vorn::Ref<Page>> page(int64_t index) const;

  static const Type* RecordType();
};

inline Value PagerValue(const vorn::Ref<Pager>& p) { return RecordPtr(p); }

// vornlib.pagers: []*vornlib.Pager, what Pagers gives.
const Type* PagersType();

Result<int64_t> resolvePagerSize(std::span<const Value> options);
Result<std::vector<vorn::Ref<Pager>>> paginatePages(const Value& seq, int64_t pagerSize,
                                                    std::string_view section);
Result<Pages> toPages(const Value& seq);
bool probablyEqualPageLists(const Value& a, const Value& b);
std::vector<Pages> splitPages(const Pages& pages, int64_t size);
std::vector<PagesGroup> splitPageGroups(const PagesGroup& groups, int64_t size);
Result<vorn::Ref<paginator>> newPaginatorFromPages(const Pages& pages, int64_t size,
                                                   paginationURLFactory factory);
Result<vorn::Ref<paginator>> newPaginatorFromPageGroups(const PagesGroup& groups, int64_t size,
                                                        paginationURLFactory factory);
vorn::Ref<paginator> newPaginator(std::vector<Value> elements, int64_t total, int64_t size,
                                  paginationURLFactory factory);
paginationURLFactory newPaginationURLFactory(std::vector<std::string> pathElements);

}  // namespace vorn::vornlib
