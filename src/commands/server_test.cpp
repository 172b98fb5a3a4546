/*
 * Runs fixURL over a table of flag values and settings and compares both the URL and the error
 * text. The flag is the only argument; the port, the append switch and the configured BaseURL are
 * shared state that each run reads, so they are put in place before the call.
 */
#include "commands/server.h"

#include <gtest/gtest.h>

#include "commands/commands.h"
#include "ombri/ombri.h"

namespace vorn::commands {
namespace {

TEST(FixURLTest, LocalBaseURLs) {
  struct Case {
    const char* name;
    const char* configured;
    const char* flag;
    bool append;
    const char* want;  // "" when an error is expected
    const char* error;
  };
  const Case cases[] = {
      {"nothing configured", "", "", true, "http://localhost:1313", ""},
      {"configured path kept", "https://example.org/blog/", "", true, "http://localhost:1313/blog/",
       ""},
      {"configured without slash", "example.org/blog", "", true, "http://localhost:1313/blog/", ""},
      {"configured without appendPort", "https://example.org/blog/", "", false,
       "https://localhost/blog/", ""},
      {"flag port replaced", "http://example.org/", "example.org:8080", true,
       "http://example.org:1313/", ""},
      {"flag keeps its scheme", "", "https://dev.example:1/x/", true, "https://dev.example:1313/x/",
       ""},
      {"flag without appendPort", "", "http://example.org:8080", false, "http://example.org:8080/",
       ""},
      {"flag IPv6 with port", "", "http://[::1]:80/", true, "http://[::1]:1313/", ""},
      {"flag IPv6 without port", "", "http://[::1]/", true, "",
       "Failed to split BaseURL hostpost: missing port in address [::1]"},
  };
  serverPort = 1313;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written for every row, even when empty, so that no value carries over from the row before.
    ombri::Set("BaseURL", Value::String(c.configured));
    serverAppend = c.append;
    auto [got, err] = fixURL(c.flag);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(err ? err.message() : "", c.error);
  }
  // The switch is a global that outlives this test, and rows above turn it off.
  serverAppend = true;
}

}  // namespace
}  // namespace vorn::commands
