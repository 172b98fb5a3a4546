/*
 * Checks the text helpers, printers, suggestions, paddings and the usage and help texts against
 * literal expected results. The larger cases build a command tree, redirect either a command's
 * output or the process streams, and compare what arrives. They lean on the fallback order: own
 * output, then the parents', then a standard stream.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tresk/test_tree.h"
#include "tresk/tresk.h"

namespace vorn::tresk {
namespace {

using testing::Capture;
using testing::Tree;

TEST(HelpersTest, TextFunctions) {
  // U+00A0 and U+3000 are spaces of two and three bytes, so trimming must decode whole characters.
  EXPECT_EQ(Trim("\u00a0 \t a b \n\u3000"), "a b");
  EXPECT_EQ(TrimRightSpace("  a  \n"), "  a");
  EXPECT_EQ(Rpad("ab", 5), "ab   ");
  EXPECT_EQ(Rpad("é", 3), "é  ");  // characters, not bytes
  EXPECT_EQ(Rpad("abcdef", 3), "abcdef");
  struct Case {
    const char *s, *t;
    bool fold;
    int d;
  } cases[] = {
      {"serv", "server", true, 2}, {"SERVER", "server", true, 0},   {"SERVER", "server", false, 6},
      {"", "abc", true, 3},        {"kitten", "sitting", false, 3}, {"zzz", "new", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s) + "/" + c.t);
    EXPECT_EQ(ld(c.s, c.t, c.fold), c.d);
  }
}

// Print, Println and Printf write the default text forms on Out, which is
// the nearest output set on the way up.
TEST(HelpTest, PrintersWriteToOut) {
  Tree t;
  std::ostringstream out;
  t.root.SetOutput(&out);
  // Print puts a space only between two operands that are both not strings, so 1 and 2 part but
  // "a" and 1 join; Println spaces them all.
  t.server.Print("a", 1, 2, "b", true, 3.5);
  t.server.Println("a", 1, 2, "b");
  t.server.Printf("%q is %d%%, %v\n", "x", 50, Value(List(types::ListOfString(), {Value::String("y")})));
  t.server.Print();
  EXPECT_EQ(out.str(), "a1 2btrue 3.5a 1 2 b\n\"x\" is 50%, [y]\n");
}

TEST(HelpTest, SuggestionsAndListingTests) {
  Tree t;
  // With a limit of 2, "zzz" is 3 edits from "new" and finds nothing, while "serv" is 2 from
  // "server".
  t.root.SuggestionsMinimumDistance = 2;
  // "create" reaches new only by this word, which is compared without case.
  t.newc.SuggestFor = {"Create"};
  struct Case {
    const char* typed;
    std::vector<std::string> names;
  } cases[] = {
      {"serv", {"server"}}, {"SERVER", {"server"}}, {"zzz", {}},    {"c", {"convert"}},
      {"create", {"new"}},  {"ne", {"new"}},        {"secret", {}},  // hidden commands are never
                                                                     // suggested
      {"olc", {}},  // old is within distance 1, but deprecated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(t.root.SuggestionsFor(c.typed), c.names);
  }
  EXPECT_TRUE(t.topic.IsHelpCommand());
  EXPECT_FALSE(t.topic.IsAvailableCommand());
  EXPECT_FALSE(t.secret.IsAvailableCommand());
  EXPECT_FALSE(t.old.IsAvailableCommand());
  // convert has no handler and is available only through its child toJSON.
  EXPECT_TRUE(t.convert.IsAvailableCommand());
  EXPECT_FALSE(t.convert.IsHelpCommand());
  EXPECT_TRUE(t.root.HasHelpSubCommands());
  EXPECT_EQ(t.server.NameAndAliases(), "server, serve");
  // "convert", the longest name, has 7 characters, below the minimum of 11.
  EXPECT_EQ(t.server.NamePadding(), 11);
  EXPECT_EQ(t.server.UsagePadding(), 25);
  EXPECT_EQ(t.root.NamePadding(), 11);
}

TEST(HelpTest, PaddingFollowsTheLongestChild) {
  Command gen, autocomplete, doc;
  gen.Use = "gen";
  autocomplete.Use = "autocomplete";
  autocomplete.Short = "A";
  autocomplete.Run = [](Command*, const Args&) {};
  doc.Use = "doc";
  doc.Short = "D";
  doc.Run = autocomplete.Run;
  gen.AddCommand(&autocomplete, &doc);
  // "autocomplete" has 12 characters, so doc is padded by 9 spaces and the separator makes 10.
  EXPECT_EQ(doc.NamePadding(), 12);
  EXPECT_EQ(gen.UsageString(),
            "Usage:\n"
            "  gen [command]\n"
            "\n"
            "Available Commands:\n"
            "  autocomplete A\n"
            "  doc          D\n"
            "\n"
            "Use \"gen [command] --help\" for more information about a command.\n");
}

TEST(HelpTest, ExamplesTopicsAndEmptyTexts) {
  Command root, bare, topic;
  root.Use = "prog";
  root.Run = [](Command*, const Args&) {};
  root.Example = "  prog x";
  topic.Use = "notes";
  topic.Short = "Notes";
  root.AddCommand(&topic);
  // "prog notes" has 10 characters: one space pads it to 11 and one separates it.
  EXPECT_EQ(root.UsageString(),
            "Usage:\n"
            "  prog\n"
            "  prog [command]\n"
            "\n"
            "Examples:\n"
            "  prog x\n"
            "\n"
            "Additional help topics:\n"
            "  prog notes  Notes\n"
            "\n"
            "Use \"prog [command] --help\" for more information about a command.\n");
  // Without Long or Short the help starts with the usage; a topic without
  // handler and children has no usage in its help.
  std::ostringstream out;
  root.SetOutput(&out);
  ASSERT_FALSE(root.Help());
  EXPECT_TRUE(out.str().starts_with("Usage:\n  prog\n"));
  out.str("");
  // topic has no output of its own, so its help reaches the root's buffer.
  ASSERT_FALSE(topic.Help());
  EXPECT_EQ(out.str(), "Notes\n\n");
  // UsageString leaves an absent output absent.
  bare.Use = "bare";
  bare.Run = root.Run;
  (void)bare.UsageString();
  Capture cap;
  // bare had no output before UsageString; the text arriving on standard output shows that none
  // was left behind.
  ASSERT_FALSE(bare.Help());
  EXPECT_EQ(cap.out.str(), "Usage:\n  bare\n");
}

TEST(HelpTest, StreamsAndReplacedPrinters) {
  Tree t;
  Capture cap;
  ASSERT_FALSE(t.root.Help());
  ASSERT_FALSE(t.server.Help());
  // The root's help goes to standard output; server has a parent, so its help goes through Out to
  // standard error.
  EXPECT_TRUE(cap.out.str().starts_with("Root long text.\n\nUsage:"));
  EXPECT_TRUE(cap.err.str().starts_with("Server long.\n\nUsage:"));

  std::string seen;
  // Set on convert, both functions also serve toJSON, which they receive as their argument.
  t.convert.SetHelpFunc([&seen](Command* c, const Args&) { seen = "help " + c->Name(); });
  t.convert.SetUsageFunc([](Command* c) -> Error {
    c->Print("my usage\n");
    return Error();
  });
  t.root.SetArgs({"convert", "toJSON", "--help"});
  ASSERT_FALSE(t.root.Execute());
  EXPECT_EQ(seen, "help toJSON");
  EXPECT_EQ(t.toJSON.UsageString(), "my usage\n");
}

}  // namespace
}  // namespace vorn::tresk
