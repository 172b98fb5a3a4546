/*
 * Checks the lexical path functions against fixed inputs and expected strings, without touching
 * the file system. Clean and Rel run through tables, and a failed row prints its inputs, while the
 * smaller helpers are checked one call at a time.
 */
#include "platform/path/path.h"

#include <gtest/gtest.h>

namespace vorn::path {
namespace {

TEST(Path, Clean) {
  struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"", "."},           {"abc", "abc"},      {"abc/", "abc"},     {"a//b", "a/b"},
      {"a/./b", "a/b"},    {"a/../b", "b"},     {"../a", "../a"},    {"../../a/..", "../.."},
      {"/..", "/"},        {"/../a", "/a"},     {"/", "/"},          {"//", "/"},
      {"a/b/../../..", ".."}, {"./", "."},      {"/abc/def/../..", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(Clean(c.in), c.want) << c.in;
}

TEST(Path, JoinSplitBaseDirExt) {
  EXPECT_EQ(Join("", ""), "");
  EXPECT_EQ(Join("a", "", "b/"), "a/b");
  // Cleaning comes after joining, so ".." in a later element cancels an earlier one: "/a/../b"
  // becomes "/b".
  EXPECT_EQ(Join("/a", "../b"), "/b");
  EXPECT_EQ(Split("a/b"), std::make_pair(std::string("a/"), std::string("b")));
  EXPECT_EQ(Split("a"), std::make_pair(std::string(""), std::string("a")));
  EXPECT_EQ(Base(""), ".");
  EXPECT_EQ(Base("///"), "/");
  EXPECT_EQ(Base("a/b/"), "b");
  EXPECT_EQ(Dir(""), ".");
  EXPECT_EQ(Dir("/a/"), "/a");
  EXPECT_EQ(Dir("a"), ".");
  // The only dot is in the folder part, and a suffix is looked for in the last element alone.
  EXPECT_EQ(Ext("a.dir/b"), "");
  EXPECT_EQ(Ext("x/y.tar.gz"), ".gz");
  EXPECT_TRUE(IsAbs("/x"));
  EXPECT_FALSE(IsAbs("x"));
}

TEST(Path, Rel) {
  struct {
    const char* base;
    const char* target;
    const char* want;  // nullptr: an error
  } cases[] = {
      {"a/b", "a/b", "."},         {"a/b", "a/b/c", "c"},     {"a/b/c", "a/b", ".."},
      {"a/b", "a/c/d", "../c/d"},  {".", "a", "a"},           {"/a", "/b/c", "../b/c"},
      {"/a", "b", nullptr},        {"../a", "b", nullptr},    {"/", "/a/b", "a/b"},
  };
  for (const auto& c : cases) {
    auto [got, err] = Rel(c.base, c.target);
    if (c.want == nullptr) {
      EXPECT_TRUE(err) << c.base << " " << c.target;
    } else {
      EXPECT_FALSE(err) << err.message();
      EXPECT_EQ(got, c.want) << c.base << " " << c.target;
    }
  }
  // The message names the target first and the base second, the reverse of the argument order.
  EXPECT_EQ(Rel("/a", "b").second.message(), "Rel: can't make b relative to /a");
}

}  // namespace
}  // namespace vorn::path
