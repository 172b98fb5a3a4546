// Placeholder definitions until data.cpp lands.
#include <cstdlib>

#include "vornlib/site.h"

namespace vorn::vornlib {
Error Site::loadData(const std::vector<source::Input*>&) { std::abort(); }
Result<Value> readData(source::File&) { std::abort(); }
}  // namespace vorn::vornlib
