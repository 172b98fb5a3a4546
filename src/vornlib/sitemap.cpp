#include "vornlib/sitemap.h"

#include "notewarden/notewarden.h"
#include "platform/decode/decode.h"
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
  // The keys are matched exactly (ChangeFreq is no sitemap key) and their
  // values converted as loosely as the conversions do; a value that does not
  // convert gives the field its empty value.
  decode::Fields fields;
  fields.Field("changefreq", &sitemap->ChangeFreq).Field("priority", &sitemap->Priority);
  const decode::Report report =
      decode::DecodeMap(Value(in), fields, {decode::Mode::kWeak, decode::Names::kExact});
  if (report.Failed("changefreq")) sitemap->ChangeFreq.clear();
  const Value* priority = in.Find("priority");
  if (report.Failed("priority") || (priority && (priority->IsAbsent() || priority->IsNil()))) {
    sitemap->Priority = 0;
  }
  for (const std::string& key : report.unused) {
    notewarden::WARN.Printf("Unknown Sitemap field: %s\n", key);
  }
  return sitemap;
}

}  // namespace vorn::vornlib
