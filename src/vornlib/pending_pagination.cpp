// Placeholder definitions until pagination.cpp lands.
#include <cstdlib>

#include "vornlib/pagination.h"

namespace vorn::vornlib {
int64_t paginator::numberOfPagers() const { std::abort(); }
List paginator::Pagers() const { std::abort(); }
const Type* paginator::RecordType() { std::abort(); }
Value Pager::URL() const { std::abort(); }
// Within Pager the name Pages means this method. Code in the class that needs the type of that
// name must write vornlib::Pages.
Value Pager::Pages() const { std::abort(); }
Value Pager::PageGroups() const { std::abort(); }
int64_t Pager::NumberOfElements() const { std::abort(); }
bool Pager::HasPrev() const { std::abort(); }
Value Pager::Prev() const { std::abort(); }
bool Pager::HasNext() const { std::abort(); }
Value Pager::Next() const { std::abort(); }
Value Pager::First() const { std::abort(); }
Value Pager::Last() const { std::abort(); }
Value Pager::element() const { std::abort(); }
Result<vorn::Ref<Page>> Pager::page(int64_t) const { std::abort(); }
const Type* Pager::RecordType() { std::abort(); }
Result<int64_t> resolvePagerSize(std::span<const Value>) { std::abort(); }
Result<std::vector<vorn::Ref<Pager>>> paginatePages(const Value&, int64_t, std::string_view) { std::abort(); }
// A free function, so Pages in its return type is the list type and needs no qualifier.
Result<Pages> toPages(const Value&) { std::abort(); }
bool probablyEqualPageLists(const Value&, const Value&) { std::abort(); }
std::vector<Pages> splitPages(const Pages&, int64_t) { std::abort(); }
std::vector<PagesGroup> splitPageGroups(const PagesGroup&, int64_t) { std::abort(); }
Result<vorn::Ref<paginator>> newPaginatorFromPages(const Pages&, int64_t, paginationURLFactory) { std::abort(); }
Result<vorn::Ref<paginator>> newPaginatorFromPageGroups(const PagesGroup&, int64_t, paginationURLFactory) { std::abort(); }
// Returns a bare reference, where the two functions above return a Result. A caller of this one
// has no error to test, so bad input has to be turned away before the call.
vorn::Ref<paginator> newPaginator(std::vector<Value>, int64_t, int64_t, paginationURLFactory) { std::abort(); }
paginationURLFactory newPaginationURLFactory(std::vector<std::string>) { std::abort(); }
Result<Value> Node::Paginator(std::span<const Value>) const { std::abort(); }
Result<Value> Node::Paginate(const Value&, std::span<const Value>) const { std::abort(); }
vorn::Ref<Pager> Node::pager() const { std::abort(); }
// Not const, unlike Paginator and Paginate above, so those two cannot call it through their own
// this pointer.
void Node::setPaginator(vorn::Ref<Pager>) { std::abort(); }
}  // namespace vorn::vornlib
