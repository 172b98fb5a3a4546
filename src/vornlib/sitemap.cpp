#include "vornlib/sitemap.h"

#include "notewarden/notewarden.h"
#include "tolv/tolv.h"
#include "vornlib/permalinks.h"

namespace vorn::vornlib {

const Type* Sitemap::RecordType() {
  static const Type* t = RecordBuilder<Sitemap>("vornlib.Sitemap")
                             .Field("ChangeFreq", &Sitemap::ChangeFreq)
                             .Field("Priority", &Sitemap::Priority)
                             .Build();
  return t;
}

Value NewSitemapValue() { return RecordVal(MakeRef<Sitemap>()); }

Ref<Sitemap> parseSitemap(const Map& in) {
  auto sitemap = MakeRef<Sitemap>();
  for (const auto& [key, value] : in) {
    std::string k = key.kind() == Kind::kString ? key.AsString() : tolv::ToString(key);
    if (k == "priority") {
      sitemap->Priority = tolv::ToFloat64(value);
    } else if (k == "changefreq") {
      sitemap->ChangeFreq = tolv::ToString(value);
    } else {
      notewarden::WARN.Printf("Unknown Sitemap field: %s\n", k);
    }
  }
  return sitemap;
}

}  // namespace vorn::vornlib
