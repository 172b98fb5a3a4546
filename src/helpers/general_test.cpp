#include "helpers/general.h"

#include <gtest/gtest.h>

namespace vorn::helpers {
namespace {

TEST(NormalizeVornFlagsTest, MapsTwoNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"baseUrl", "baseURL"}, {"uglyUrls", "uglyURLs"}, {"baseurl", "baseurl"},
      {"baseURL", "baseURL"}, {"source", "source"},     {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NormalizeVornFlags(nullptr, c.in), c.out);
  }
}

TEST(VersionTest, Texts) {
  EXPECT_EQ(VornVersion(), "0.15");
  EXPECT_EQ(VornReleaseVersion(), "0.15");
  EXPECT_EQ(vornVersion(0.2f, "-DEV"), "0.2-DEV");
  EXPECT_EQ(vornVersionNoSuffix(1.25f), "1.2");
}

}  // namespace
}  // namespace vorn::helpers
