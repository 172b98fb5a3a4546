// Placeholder definitions until site.cpp and pipeline.cpp land.
#include <cstdlib>

#include "vornlib/site.h"
#include "tpl/tpl.h"

namespace vorn::vornlib {
// Members are initialised in the order the class declares them, whatever the order written here.
// Each site gets its own new SiteInfo, while the type pointers come from functions shared by all
// sites.
Site::Site() : Taxonomies(TaxonomyListType()), Sections(TaxonomyType()), Info(MakeRef<SiteInfo>()), Menus(MenusType()) {}
// Defaulted here and not in the class, so the members' destructors are instantiated where
// tpl/tpl.h has been included.
Site::~Site() = default;
Error Site::Build() { std::abort(); }
Error Site::Process() { std::abort(); }
void Site::Analyze() { std::abort(); }
Error Site::Initialise() { std::abort(); }
void Site::Stats() { std::abort(); }
// An empty body, so marking a step costs nothing and the caller goes on.
void Site::timerStep(std::string_view) {}
Error Site::addTemplate(std::string_view, std::string_view) { std::abort(); }
void Site::checkDescriptions() { std::abort(); }
bool Site::hasTheme() const { std::abort(); }
std::string Site::absContentDir() const { std::abort(); }
std::string Site::absLayoutDir() const { std::abort(); }
std::string Site::absDataDir() const { std::abort(); }
std::string Site::absPublishDir() const { std::abort(); }
std::string Site::absThemeDir() const { std::abort(); }
Error Site::initialize() { std::abort(); }
Error Site::checkDirectories() { std::abort(); }
void Site::initializeSiteInfo() { std::abort(); }
void Site::prepTemplates() { std::abort(); }
void Site::setupPrevNext() { std::abort(); }
Error Site::CreatePages() { std::abort(); }
int getWorkerProcs() { std::abort(); }
lapso::B* DefaultTimer() { std::abort(); }
}  // namespace vorn::vornlib
