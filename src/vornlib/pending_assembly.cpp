// Placeholder definitions until assembly.cpp lands.
#include <cstdlib>

#include "vornlib/site.h"

namespace vorn::vornlib {
// Every definition in this namespace block ends the process through std::abort, so a caller gets
// no Error to handle and no empty result.
Error Site::BuildSiteMeta() { std::abort(); }
Map Site::getMenusFromConfig() { std::abort(); }
void Site::assembleMenus() { std::abort(); }
void Site::assembleTaxonomies() { std::abort(); }
void Site::assembleSections() { std::abort(); }
std::vector<std::string> Site::possibleTaxonomies() { std::abort(); }
}  // namespace vorn::vornlib
