// The publishing targets of a site and the writing of plain files.
#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "vornlib/site.h"

namespace vorn::vornlib {

// Made once per site, from the settings of that moment; a target placed in
// Targets beforehand stays in use.
void Site::initTargetList() {
  targetListInit.Do([this] {
    const std::string publish_dir = helpers::AbsPathify(ombri::GetString("PublishDir"));
    if (!Targets.Page) {
      auto page = std::make_unique<target::PagePub>();
      page->PublishDir = publish_dir;
      page->UglyURLs = ombri::GetBool("UglyURLs");
      Targets.Page = std::move(page);
    }
    if (!Targets.File) Targets.File = std::make_unique<target::Filesystem>(publish_dir);
    if (!Targets.Alias) {
      auto alias = std::make_unique<target::HTMLRedirectAlias>();
      alias->PublishDir = publish_dir;
      Targets.Alias = std::move(alias);
    }
  });
}

Error Site::WriteDestFile(std::string_view path, helpers::Reader& reader) {
  notewarden::DEBUG.Println("creating file:", path);
  initTargetList();
  return Targets.File->Publish(path, reader);
}

}  // namespace vorn::vornlib
