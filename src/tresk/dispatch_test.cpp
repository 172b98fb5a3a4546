/*
 * Runs whole command lines through Execute and compares which handler ran, its arguments, both
 * output streams and the returned error. The table test builds a new sample tree for each line;
 * further tests check flag storage, a bad flag value, hook order, silencing and changes to the
 * tree. Arguments are set before Execute, and output is read from a Capture created before it. The
 * expected help texts depend on when a command first merges its flags, because that moment fixes
 * whether its help flag is listed.
 */
#include <gtest/gtest.h>

#include "tresk/test_tree.h"
#include "tresk/tresk.h"

namespace vorn::tresk {
namespace {

using testing::Capture;
using testing::Tree;

// No help flag is listed: the search merges the root's flags while it strips the words, before
// execute declares that flag.
const char kRootUsage[] =
    "Usage:\n"
    "  vorn [flags]\n"
    "  vorn [command]\n"
    "\n"
    "Available Commands:\n"
    "  server      A server\n"
    "  convert     Convert things\n"
    "  new         Create new\n"
    "\n"
    "Flags:\n"
    "  -D, --buildDrafts[=false]: include drafts\n"
    "  -s, --source=\"\": source folder\n"
    "  -w, --watch[=false]: watch\n"
    "\n"
    "Additional help topics:\n"
    "  vorn topic   A help topic\n"
    "\n"
    "Use \"vorn [command] --help\" for more information about a command.\n";

// watch is missing because it is a flag of the root alone, whereas buildDrafts and source are
// persistent. The help flag is missing because, with a word after server, the merge precedes its
// declaration, and "help server" doesn't execute server.
const char kServerHelp[] =
    "Server long.\n"
    "\n"
    "Usage:\n"
    "  vorn server [flags]\n"
    "\n"
    "Aliases:\n"
    "  server, serve\n"
    "\n"
    "\n"
    "Flags:\n"
    "  -p, --port=1313: port\n"
    "\n"
    "Global Flags:\n"
    "  -D, --buildDrafts[=false]: include drafts\n"
    "  -s, --source=\"\": source folder\n";

// convert reached with no words after it takes its snapshot after the help
// flag exists and lists it; with a word after it, before.
const char kConvertHelp[] =
    "Convert things\n"
    "\n"
    "Usage:\n"
    "  vorn convert [command]\n"
    "\n"
    "Available Commands:\n"
    "  toJSON      To JSON\n"
    "\n"
    "Flags:\n"
    "  -h, --help[=false]: help for convert\n"
    "\n"
    "Global Flags:\n"
    "  -D, --buildDrafts[=false]: include drafts\n"
    "  -s, --source=\"\": source folder\n"
    "\n"
    "Use \"vorn convert [command] --help\" for more information about a command.\n";

// The usage the handler of new prints: its snapshot was taken after the
// help flag existed, so it lists it.
const char kConvertHelpWithWord[] =
    "Convert things\n"
    "\n"
    "Usage:\n"
    "  vorn convert [command]\n"
    "\n"
    "Available Commands:\n"
    "  toJSON      To JSON\n"
    "\n"
    "Global Flags:\n"
    "  -D, --buildDrafts[=false]: include drafts\n"
    "  -s, --source=\"\": source folder\n"
    "\n"
    "Use \"vorn convert [command] --help\" for more information about a command.\n";

// {"new"} leaves no words for new, and stripFlags returns early on an empty list. The first merge
// is then the one in ParseFlags, after the help flag was declared, so -h is listed.
const char kNewUsage[] =
    "Usage:\n"
    "  vorn new [path] [flags]\n"
    "\n"
    "Flags:\n"
    "  -h, --help[=false]: help for new\n"
    "\n"
    "Global Flags:\n"
    "  -D, --buildDrafts[=false]: include drafts\n"
    "  -s, --source=\"\": source folder\n";

TEST(DispatchTest, CommandLines) {
  const std::string root_help = std::string("Root long text.\n\n") + kRootUsage;
  // In {"server", "-D", "--", "-x"} the "--" ends the flags, so -x reaches the handler as an
  // argument. In {"help", "nosuch"} Execute succeeds although the topic is unknown, as the help
  // handler prints its message and returns.
  struct Case {
    Args args;
    std::string ran;       // the command whose handler ran; empty: none
    std::string ran_args;  // its arguments, joined by "|"
    std::string out, err;
    std::string error;  // the error Execute returns
  } cases[] = {
      {{}, "vorn", "", "", "", ""},
      {{"serve", "x"}, "vorn server", "x", "", "", ""},
      {{"-s", "site", "server"}, "vorn server", "", "", "", ""},
      {{"--buildDrafts", "server"}, "vorn server", "", "", "", ""},
      {{"-s", "server", "server"}, "vorn server", "", "", "", ""},
      {{"\"a", "b\"", "server"}, "vorn server", "\"a|b\"", "", "", ""},
      {{"server", "-D", "--", "-x"}, "vorn server", "-x", "", "", ""},
      {{"convert", "toJSON"}, "vorn convert toJSON", "", "", "", ""},
      {{"convert"}, "", "", "", kConvertHelp, ""},
      {{"convert", "nosuch"}, "", "", "", kConvertHelpWithWord, ""},
      {{"--help"}, "", "", root_help, "", ""},
      {{"help"}, "", "", root_help, "", ""},
      {{"server", "--help"}, "", "", "", kServerHelp, ""},
      {{"server", "-h"}, "", "", "", kServerHelp, ""},
      {{"help", "server"}, "", "", "", kServerHelp, ""},
      {{"help", "nosuch"},
       "",
       "",
       "",
       std::string("Unknown help topic [`nosuch`].") + kRootUsage,
       ""},
      {{"new"}, "vorn new", "", "", kNewUsage, ""},
      {{"secret"}, "vorn secret", "", "", "", ""},
      {{"old"}, "vorn old", "", "", "Command \"old\" is deprecated, use new\n", ""},
      {{"serv"},
       "",
       "",
       "",
       "Error: unknown command \"serv\" for \"vorn\"\n\nDid you mean this?\n\tserver\n\n"
       "Run 'vorn --help' for usage.\n",
       "unknown command \"serv\" for \"vorn\"\n\nDid you mean this?\n\tserver\n"},
      {{"zzz"},
       "",
       "",
       "",
       "Error: unknown command \"zzz\" for \"vorn\"\nRun 'vorn --help' for usage.\n",
       "unknown command \"zzz\" for \"vorn\""},
      {{"--nosuch", "server"},
       "",
       "",
       "",
       std::string("Error: unknown flag: --nosuch\n") + kRootUsage + "\n",
       "unknown flag: --nosuch"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += "[" + a + "]";
    SCOPED_TRACE(name);
    // Execution adds a help command, merges flags and stores parsed values, so no tree is reused
    // between rows.
    Tree t;
    // The row without arguments relies on the test binary's name: ExecuteC takes an empty list as
    // given for tresk_test or tresk.test, and reads the process arguments otherwise.
    t.root.SetArgs(c.args);
    Capture cap;
    Error err = t.root.Execute();
    EXPECT_EQ(err ? err.message() : "", c.error);
    EXPECT_EQ(t.ran, c.ran);
    std::string joined;
    // With "|" between them, {"\"a", "b\""} becomes "a|b", which shows that the quotes stay in the
    // arguments.
    for (size_t i = 0; i < t.ran_args.size(); ++i) joined += (i ? "|" : "") + t.ran_args[i];
    EXPECT_EQ(joined, c.ran_args);
    EXPECT_EQ(cap.out.str(), c.out);
    EXPECT_EQ(cap.err.str(), c.err);
  }
}

TEST(DispatchTest, FlagValuesReachTheSameStorage) {
  struct Case {
    Args args;
    std::string source;
    bool drafts;
    int64_t port;
  } cases[] = {
      {{"-s", "site", "server"}, "site", false, 1313},
      {{"-s", "server", "server"}, "server", false, 1313},
      {{"server", "-D", "-p", "80"}, "", true, 80},
      {{"serve", "--source=x", "--port", "8"}, "x", false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + "...");
    Tree t;
    t.root.SetArgs(c.args);
    Capture cap;
    ASSERT_FALSE(t.root.Execute());
    EXPECT_EQ(t.source, c.source);
    EXPECT_EQ(t.drafts, c.drafts);
    EXPECT_EQ(t.port, c.port);
    // Compares addresses: merging shares one flag record, which is why -s given before or after
    // server sets the same variable.
    EXPECT_TRUE(t.root.PersistentFlags()->Lookup("source") == t.server.Flags()->Lookup("source"));
  }
}

TEST(DispatchTest, BadFlagOnSubCommandPrintsItsUsage) {
  Tree t;
  t.root.SetArgs({"server", "-p", "abc"});
  Capture cap;
  Error err = t.root.Execute();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(), "invalid argument \"abc\" for p: parsing \"abc\": invalid syntax");
  EXPECT_EQ(cap.err.str(), "Error: " + err.message() + "\n" + t.server.UsageString() + "\n");
  EXPECT_EQ(t.ran, "");
}

TEST(DispatchTest, HooksRunInOrder) {
  std::string order;
  Command root, child, grandchild;
  root.Use = "r";
  child.Use = "c";
  grandchild.Use = "g";
  // A hook made here appends its label, the name of the command it was given and the first
  // argument, as in "pre(g:arg) ". The label is captured by copy because it is gone once mark
  // returns.
  auto mark = [&order](std::string what) {
    return [&order, what](Command* c, const Args& a) {
      order += what + "(" + c->Name() + (a.empty() ? "" : ":" + a[0]) + ") ";
    };
  };
  root.PersistentPreRun = mark("root-ppre");
  root.PersistentPostRun = mark("root-ppost");
  child.PersistentPreRun = mark("child-ppre-plain");
  // Set beside the plain form, this one is chosen. Its presence also stops the walk before the
  // root, so neither child-ppre-plain nor root-ppre appears in the order.
  child.PersistentPreRunE = [&order](Command*, const Args&) {
    order += "child-ppreE ";
    return Error();
  };
  grandchild.PreRun = mark("pre");
  grandchild.Run = mark("run");
  grandchild.PostRunE = [&order](Command*, const Args&) {
    order += "postE ";
    return Error();
  };
  child.AddCommand(&grandchild);
  root.AddCommand(&child);
  root.SetArgs({"c", "g", "arg"});
  Capture cap;
  ASSERT_FALSE(root.Execute());
  // child has no persistent post hook, so the walk goes on to the root, whose hook still receives
  // g.
  EXPECT_EQ(order, "child-ppreE pre(g:arg) run(g:arg) postE root-ppost(g:arg) ");

  // A failing hook stops the later ones; its error reaches the caller with
  // the usage.
  order.clear();
  // PreRunE is preferred to the PreRun still set, so "pre" does not appear. Run, PostRunE and the
  // root's post hook are skipped after the error.
  grandchild.PreRunE = [](Command*, const Args&) { return Error("stop here"); };
  root.SetArgs({"c", "g"});
  Error err = root.Execute();
  EXPECT_EQ(err.message(), "stop here");
  EXPECT_EQ(order, "child-ppreE ");
  EXPECT_EQ(cap.err.str(), "Error: stop here\n" + grandchild.UsageString() + "\n");
}

TEST(DispatchTest, SilencedErrorsAndOddHelpFlags) {
  Command root, child;
  root.Use = "r";
  child.Use = "c";
  child.Run = [](Command*, const Args&) {};
  // initHelpFlag finds this flag by name and adds none, so GetBool in execute meets a string and
  // fails before Run.
  child.Flags()->String("help", "", "not a switch");
  root.AddCommand(&child);
  {
    root.SetArgs({"c"});
    Capture cap;
    Error err = root.Execute();
    EXPECT_EQ(err.message(), "trying to get bool value of flag of type string");
    EXPECT_TRUE(cap.err.str().starts_with(
        "\"help\" flag declared as non-bool. Please correct your code\nError: trying to get"));
  }
  {
    // Set on the root, which is where the unknown word is reported, so nothing is printed though
    // the error is still returned.
    root.SilenceErrors = true;
    root.SilenceUsage = true;
    root.SetArgs({"nosuch"});
    Capture cap;
    EXPECT_TRUE(root.Execute());
    EXPECT_EQ(cap.err.str(), "");
  }
  // A root without children accepts any words.
  Command alone;
  alone.Use = "alone";
  Args got;
  alone.Run = [&got](Command*, const Args& a) { got = a; };
  alone.SetArgs({"x", "y"});
  Capture cap;
  EXPECT_FALSE(alone.Execute());
  EXPECT_EQ(got, (Args{"x", "y"}));
  // No help command is built, since initHelpCmd returns early when there are no children.
  EXPECT_EQ(alone.helpCommand(), nullptr);
}

TEST(DispatchTest, TreeOperations) {
  Tree t;
  EXPECT_THROW(t.root.AddCommand(&t.root), Panic);
  try {
    t.root.AddCommand(&t.root);
  } catch (const Panic& p) {
    EXPECT_STREQ(p.what(), "Command can't be a child of itself");
  }
  EXPECT_EQ(t.toJSON.CommandPath(), "vorn convert toJSON");
  EXPECT_EQ(t.toJSON.UseLine(), "vorn convert toJSON");
  EXPECT_EQ(t.newc.Name(), "new");
  EXPECT_EQ(t.root.UseLine(), "vorn");
  EXPECT_EQ(t.toJSON.Root(), &t.root);
  std::vector<std::string> parents;
  t.toJSON.VisitParents([&](Command* p) { parents.push_back(p->Name()); });
  EXPECT_EQ(parents, (std::vector<std::string>{"convert", "vorn"}));
  EXPECT_TRUE(t.server.HasAlias("serve"));
  EXPECT_FALSE(t.server.HasAlias("Serve"));

  auto found = t.root.Find({"convert", "nosuch", "-s", "x"});
  EXPECT_EQ(found.command, &t.convert);
  EXPECT_FALSE(found.err);
  // Just the word convert is removed; flags were stripped for the search but stay in the arguments
  // for the later parse.
  EXPECT_EQ(found.args, (Args{"nosuch", "-s", "x"}));

  // A process-wide setting, so it is switched back below to keep it from changing how later tests
  // resolve words.
  EnablePrefixMatching = true;
  EXPECT_EQ(t.root.Find({"conv"}).command, &t.convert);
  EXPECT_EQ(t.root.Find({"se"}).command, &t.root);  // server and secret both match
  EnablePrefixMatching = false;

  // Flag lookups reach the persistent flags of the ancestors.
  EXPECT_NE(t.toJSON.Flag("source"), nullptr);
  // watch belongs to the root's own flags, and the walk upwards looks at persistent ones.
  EXPECT_EQ(t.toJSON.Flag("watch"), nullptr);

  t.root.RemoveCommand({&t.convert, &t.topic});
  EXPECT_EQ(t.convert.Parent(), nullptr);
  EXPECT_EQ(t.root.Commands().size(), 4u);
  // "vorn server" has 11 characters. "vorn convert" has 12, so the width drops because
  // RemoveCommand recomputes the maxima.
  EXPECT_EQ(t.server.CommandPathPadding(), 11);
}

}  // namespace
}  // namespace vorn::tresk
