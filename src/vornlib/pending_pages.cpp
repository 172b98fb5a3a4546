// Placeholder definitions until pages_sort.cpp and pages_group.cpp land.
#include <cstdlib>

#include "vornlib/pages.h"

namespace vorn::vornlib {
// Building the list type calls Page::RecordType() first, because the elements are pointers to that
// record. The static keeps one type for the whole process, so the pointers returned by separate
// calls are equal.
const Type* PagesType() { static const Type* t = Type::NewNamed("vornlib.Pages", Kind::kList, {}, types::PointerTo(Page::RecordType())); return t; }
Pages::Pages(std::vector<vorn::Ref<Page>>) { std::abort(); }
void Pages::Sort() { std::abort(); }
Pages Pages::Limit(int64_t) const { std::abort(); }
Pages Pages::ByWeight() const { std::abort(); }
Pages Pages::ByTitle() const { std::abort(); }
Pages Pages::ByLinkTitle() const { std::abort(); }
Pages Pages::ByDate() const { std::abort(); }
Pages Pages::ByPublishDate() const { std::abort(); }
Pages Pages::ByLength() const { std::abort(); }
Pages Pages::Reverse() const { std::abort(); }
Page* Pages::Prev(const Page&) const { std::abort(); }
Page* Pages::Next(const Page&) const { std::abort(); }
Result<Value> Pages::GroupBy(std::string_view, std::span<const Value>) const { std::abort(); }
Result<Value> Pages::GroupByParam(std::string_view, std::span<const Value>) const { std::abort(); }
Result<Value> Pages::GroupByDate(std::string_view, std::span<const Value>) const { std::abort(); }
Result<Value> Pages::GroupByPublishDate(std::string_view, std::span<const Value>) const { std::abort(); }
Result<Value> Pages::GroupByParamDate(std::string_view, std::string_view, std::span<const Value>) const { std::abort(); }
Result<Value> Pages::groupByDateField(const std::function<Pages(const Pages&)>&, const std::function<std::string(const Page&)>&, std::span<const Value>) const { std::abort(); }
bool IsPagesValue(const Value&) { std::abort(); }
void SortPages(const PageBy&, Pages&) { std::abort(); }
const PageBy DefaultPageSort;
std::pair<Pages, bool> pageCache::get(std::string_view, const Pages&, const std::function<void(Pages&)>&) { std::abort(); }
// Returns normally and changes nothing, unlike get above, which ends the process. ResetPageCaches
// depends on that difference to be callable at any time.
void pageCache::clear() {}
bool probablyEqualPages(const Pages&, const Pages&) { std::abort(); }
// One cache for the whole process, made on first use. C++ guards its construction only; the
// reference returned here is shared by all callers without a lock.
pageCache& spc() { static pageCache c; return c; }
void ResetPageCaches() { spc().clear(); }
const Type* PageGroup::RecordType() { std::abort(); }
const Type* PagesGroupType() { std::abort(); }
void PagesGroup::push_back(Value, Pages) { std::abort(); }
int64_t PagesGroup::Len() const { std::abort(); }
// Not const, unlike Pages::Reverse, so it cannot be called on a const group.
PagesGroup PagesGroup::Reverse() { std::abort(); }
// This and pagesGroupMethods return empty lists, so a caller that loops over or joins them carries
// on with no entries.
std::vector<Method> pagesSortMethods() { return {}; }
std::vector<Method> pagesGroupMethods() { return {}; }
}  // namespace vorn::vornlib
