// Placeholder definitions until taxonomy.cpp, permalinks.cpp and scratch.cpp land.
#include <cstdlib>

#include "vornlib/permalinks.h"
#include "vornlib/scratch.h"
#include "vornlib/taxonomy.h"

namespace vorn::vornlib {
const Type* WeightedPage::RecordType() { std::abort(); }
const Type* WeightedPagesType() { std::abort(); }
const Type* TaxonomyType() { std::abort(); }
const Type* TaxonomyListType() { std::abort(); }
const Type* OrderedTaxonomyType() { std::abort(); }
// Names in the parameter list are looked up in WeightedPages first. The qualifier makes this the
// page type of the namespace whatever the class itself declares.
void WeightedPages::push_back(int64_t, const vorn::Ref<vornlib::Page>&) { std::abort(); }
// The return type stands before the class name, so it is looked up in the namespace and means the
// list type. After "WeightedPages::" the same name means the method.
Pages WeightedPages::Pages() const { std::abort(); }
Page* WeightedPages::Prev(const vornlib::Page&) const { std::abort(); }
Page* WeightedPages::Next(const vornlib::Page&) const { std::abort(); }
void WeightedPages::Swap(int64_t, int64_t) { std::abort(); }
bool WeightedPages::Less(int64_t, int64_t) const { std::abort(); }
void WeightedPages::Sort() { std::abort(); }
std::string kp(std::string_view) { std::abort(); }
WeightedPages Taxonomy::Get(std::string_view) const { std::abort(); }
int64_t Taxonomy::Count(std::string_view) const { std::abort(); }
void Taxonomy::Add(std::string_view, int64_t, const vorn::Ref<Page>&, bool) { std::abort(); }
List Taxonomy::TaxonomyArray() const { std::abort(); }
List Taxonomy::Alphabetical() const { std::abort(); }
List Taxonomy::ByCount() const { std::abort(); }
const Type* OrderedTaxonomyEntry::RecordType() { std::abort(); }
void SortOrderedTaxonomy(const OIby&, List&) { std::abort(); }
List ReverseOrderedTaxonomy(List&) { std::abort(); }
const Error errPermalinkIllFormed("permalink ill-formed");
const Error errPermalinkAttributeUnknown("permalink attribute not recognised");
Result<std::string> Expand(std::string_view, const Page&) { std::abort(); }
bool validate(std::string_view) { std::abort(); }
Result<std::string> Scratch::Add(std::string, const Value&) { std::abort(); }
std::string Scratch::Set(std::string, const Value&) { std::abort(); }
Value Scratch::Get(std::string) const { std::abort(); }
std::string Scratch::SetInMap(std::string, std::string, const Value&) { std::abort(); }
Value Scratch::GetSortedMapValues(std::string) const { std::abort(); }
// Returns without touching the stored values, so a call leaves the object as it was.
void Scratch::clear() {}
// The builder gets no fields or methods before Build, so the record carries just its name. It is
// built once and the same pointer is returned from then on.
const Type* Scratch::RecordType() { static const Type* t = RecordBuilder<Scratch>("vornlib.Scratch").Build(); return t; }
}  // namespace vorn::vornlib
namespace vorn::vornlib {
// A string kind under its own name, which keeps patterns distinct from plain strings. The static
// makes one type per process.
const Type* PathPatternType() {
  static const Type* t = Type::NewNamed("vornlib.PathPattern", Kind::kString);
  return t;
}
const Type* PermalinkOverridesType() {
  // PathPatternType() runs inside this initialiser, so the element type is complete before the map
  // type uses it. The key type is the last argument: an entry maps a string such as "post" to a
  // pattern such as "/:year/:title/".
  static const Type* t =
      Type::NewNamed("vornlib.PermalinkOverrides", Kind::kMap, {}, PathPatternType(), types::String());
  return t;
}
}  // namespace vorn::vornlib
