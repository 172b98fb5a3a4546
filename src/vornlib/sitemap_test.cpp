/*
 * Pins how a default sitemap record and an empty map of permalink overrides print with %+v, and
 * the type names that both of them report.
 */
#include "vornlib/sitemap.h"

#include "vornlib/permalinks.h"

#include <gtest/gtest.h>

#include "platform/format/format.h"

namespace vorn::vornlib {
namespace {

TEST(Sitemap, DefaultsPrint) {
  Value s = NewSitemapValue();
  EXPECT_EQ(Sprintf("%+v", s), "{ChangeFreq: Priority:-1}");
  EXPECT_EQ(TypeName(s), "vornlib.Sitemap");
  Map overrides(PermalinkOverridesType());
  EXPECT_EQ(Sprintf("%+v", Value(overrides)), "map[]");
  EXPECT_EQ(TypeName(Value(overrides)), "vornlib.PermalinkOverrides");
}

}  // namespace
}  // namespace vorn::vornlib
