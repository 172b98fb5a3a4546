#include "vornlib/sitemap.h"

namespace vorn::vornlib {

const Type* Sitemap::RecordType() {
  static const Type* t = RecordBuilder<Sitemap>("vornlib.Sitemap")
                             .Field("ChangeFreq", &Sitemap::ChangeFreq)
                             .Field("Priority", &Sitemap::Priority)
                             .Build();
  return t;
}

Value NewSitemapValue() { return RecordVal(MakeRef<Sitemap>()); }

const Type* PathPatternType() {
  static const Type* t = Type::NewNamed("vornlib.PathPattern", Kind::kString);
  return t;
}

const Type* PermalinkOverridesType() {
  static const Type* t =
      Type::NewNamed("vornlib.PermalinkOverrides", Kind::kMap, {}, PathPatternType(), types::String());
  return t;
}

}  // namespace vorn::vornlib
