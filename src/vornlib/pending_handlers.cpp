// Placeholder definitions until handlers.cpp lands.
#include <cstdlib>

#include "vornlib/handlers.h"

namespace vorn::vornlib {
std::string HandledResult::Error() const { std::abort(); }
const Handler* FindHandler(std::string_view) { std::abort(); }
bool HandlerMatch(const Handler&, std::string_view) { std::abort(); }
const Handler* MetaHandle::handler() const { std::abort(); }
// Read and both Convert overloads return void, so the channel argument is the way out for a
// result. Changing it to a by-value parameter would alter what the caller shares with them.
void MetaHandle::Read(const source::FilePtr&, Site&, ResultChannel&) const { std::abort(); }
void MetaHandle::Convert(const source::FilePtr&, Site&, ResultChannel&) const { std::abort(); }
// Overload resolution picks between the two Convert forms by the first argument alone.
void MetaHandle::Convert(const vorn::Ref<Page>&, Site&, ResultChannel&) const { std::abort(); }
MetaHandle NewMetaHandler(std::string_view) { std::abort(); }
Error Page::Convert() { std::abort(); }
}  // namespace vorn::vornlib
