/*
 * Checks flag sets through their public calls, comparing stored values, returned errors and the
 * exact text written. Most parsing cases come from a table, where each row runs on a new Fixture
 * and its outcome is flattened by Dump into one comparable string. Sets normally write to a string
 * stream, but deprecation warnings go to standard error, so those tests swap the std::cerr buffer
 * for a while. An Error converts to true when something failed, so ASSERT_FALSE around a call
 * means it must succeed.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "morsk/morsk.h"

namespace vorn::morsk {
namespace {

// A set with bool shorthands a, b, v, a text shorthand c and an int port p.
struct Fixture {
  // ErrorReturn hands failures back to the test, where the other policies would throw or end the
  // process.
  std::shared_ptr<FlagSet> set = NewFlagSet("test", ErrorHandling::ErrorReturn);
  std::ostringstream out;
  Fixture() {
    set->SetOutput(&out);
    // The returned pointers are dropped on purpose; Dump reads the values back through the flags
    // themselves.
    set->BoolP("alpha", "a", false, "a");
    set->BoolP("beta", "b", false, "b");
    set->BoolP("verbose", "v", false, "v");
    set->StringP("c", "c", "", "c");
    set->IntP("port", "p", 0, "p");
  }
  // "name=value" for every changed flag, then the positional arguments and
  // the count before "--".
  std::string Dump() const {
    std::string s;
    set->VisitAll([&](Flag* f) {
      // VisitAll goes in name order, so the string does not depend on the order on the command
      // line: -v -a still gives alpha before verbose. Unchanged flags are left out, which keeps a
      // default apart from the same value set explicitly.
      if (f->Changed) s += f->Name + "=" + f->Value->String() + " ";
    });
    s += "args=[";
    // Empty arguments stay visible as gaps: "-" followed by "" prints as [-,].
    for (size_t i = 0; i < set->Args().size(); ++i) s += (i ? "," : "") + set->Args()[i];
    return s + "] dash=" + std::to_string(set->ArgsLenAtDash());
  }
};

// The rows pin down the short-flag rules. In -abcx, a and b need no value, so c takes the rest, x.
// In -ab=false, the text after = goes to b. In -c= nothing follows the sign, so c receives "="
// itself, shown as c==. In -a= the flag a is set first and "=" is then rejected as an unknown
// letter. A flag that needs a value takes the next word even if it looks like a flag, so --c --
// stores "--".
TEST(ParseTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: success
    std::string state;
  } cases[] = {
      {{"-", ""}, "", "args=[-,] dash=-1"},
      {{"x", "--", "-a", "y"}, "", "args=[x,-a,y] dash=1"},
      {{"--c="}, "", "c= args=[] dash=-1"},
      {{"--c=a=b"}, "", "c=a=b args=[] dash=-1"},
      {{"--verbose", "false"}, "", "verbose=true args=[false] dash=-1"},
      {{"--verbose=false"}, "", "verbose=false args=[] dash=-1"},
      {{"--c", "--"}, "", "c=-- args=[] dash=-1"},
      {{"--c", "-x"}, "", "c=-x args=[] dash=-1"},
      {{"-abc", "x"}, "", "alpha=true beta=true c=x args=[] dash=-1"},
      {{"-abcx"}, "", "alpha=true beta=true c=x args=[] dash=-1"},
      {{"-ab=false"}, "", "alpha=true beta=false args=[] dash=-1"},
      {{"-c=v"}, "", "c=v args=[] dash=-1"},
      {{"-c="}, "", "c== args=[] dash=-1"},
      {{"-p", "0x1F", "pos"}, "", "port=31 args=[pos] dash=-1"},
      {{"--c=1", "--c=2"}, "", "c=2 args=[] dash=-1"},
      {{"a", "-v", "b"}, "", "verbose=true args=[a,b] dash=-1"},
      {{"-a="}, "unknown shorthand flag: '=' in -=", "alpha=true args=[] dash=-1"},
      {{"-xq"}, "unknown shorthand flag: 'x' in -xq", "args=[] dash=-1"},
      {{"-ax"}, "unknown shorthand flag: 'x' in -x", "alpha=true args=[] dash=-1"},
      {{"-p"}, "flag needs an argument: 'p' in -p", "args=[] dash=-1"},
      {{"-p", "abc"},
       "invalid argument \"abc\" for p: parsing \"abc\": invalid syntax",
       "args=[] dash=-1"},
      {{"--port=abc"},
       "invalid argument \"abc\" for --port=abc: parsing \"abc\": invalid syntax",
       "args=[] dash=-1"},
      {{"--port", "abc"},
       "invalid argument \"abc\" for --port: parsing \"abc\": invalid syntax",
       "args=[] dash=-1"},
      {{"---x"}, "bad flag syntax: ---x", "args=[] dash=-1"},
      {{"--=x"}, "bad flag syntax: --=x", "args=[] dash=-1"},
      {{"x", "--nosuch", "y"}, "unknown flag: --nosuch", "args=[x] dash=-1"},
      {{"--c"}, "flag needs an argument: --c", "args=[] dash=-1"},
      {{"--help"}, "morsk: help requested", "args=[] dash=-1"},
      {{"-vh"}, "morsk: help requested", "verbose=true args=[] dash=-1"},
  };
  for (const Case& c : cases) {
    std::string name;
    // The brackets make empty arguments and word boundaries visible in a failure message.
    for (const auto& a : c.args) name += "[" + a + "]";
    SCOPED_TRACE(name);
    // A new set for each row keeps marks and values from leaking into the next one.
    Fixture f;
    Error err = f.set->Parse(c.args);
    EXPECT_EQ(err ? err.message() : "", c.error);
    // The state is checked after failures too, because flags handled before the bad one keep their
    // values: -ax reports x as unknown but leaves alpha=true.
    EXPECT_EQ(f.Dump(), c.state);
    // Even a parse that failed counts as having run.
    EXPECT_TRUE(f.set->Parsed());
    if (!c.error.empty()) {
      // The error line (none for a help request), then the default usage.
      std::string usage = "Usage of test:\n" + f.set->FlagUsages();
      std::string expected = err.Is(ErrHelp()) ? usage : c.error + "\n" + usage;
      EXPECT_EQ(f.out.str(), expected);
    }
  }
}

TEST(ParseTest, InterspersedOffAndRepeatedParses) {
  Fixture f;
  f.set->SetInterspersed(false);
  ASSERT_FALSE(f.set->Parse({"-a", "x", "-b", "--", "y"}));
  // With interspersed parsing off, x ends flag handling, so -b and -- are plain arguments and the
  // dash count stays at -1.
  EXPECT_EQ(f.Dump(), "alpha=true args=[x,-b,--,y] dash=-1");
  // A later parse starts the arguments afresh but keeps marks and the dash count.
  f.set->SetInterspersed(true);
  ASSERT_FALSE(f.set->Parse({"p", "--", "q"}));
  EXPECT_EQ(f.Dump(), "alpha=true args=[p,q] dash=1");
  ASSERT_FALSE(f.set->Parse({"r"}));
  EXPECT_EQ(f.Dump(), "alpha=true args=[r] dash=1");
  EXPECT_EQ(f.set->NArg(), 1);
  EXPECT_EQ(f.set->Arg(0), "r");
  EXPECT_EQ(f.set->Arg(1), "");
  EXPECT_EQ(f.set->Arg(-1), "");
  // NFlag still counts alpha from the first parse, though the later ones set no flag.
  EXPECT_EQ(f.set->NFlag(), 1);
}

TEST(ParseTest, PoliciesAndUsageCallback) {
  Fixture f;
  int calls = 0;
  f.set->Usage = [&] { ++calls; };
  EXPECT_TRUE(f.set->Parse({"--nosuch"}));
  EXPECT_EQ(calls, 1);
  // The callback replaces the default usage text, so only the error line reaches the stream.
  EXPECT_EQ(f.out.str(), "unknown flag: --nosuch\n");

  auto panicky = NewFlagSet("p", ErrorHandling::ErrorPanic);
  std::ostringstream sink;
  panicky->SetOutput(&sink);
  try {
    (void)panicky->Parse({"--x"});
    ADD_FAILURE() << "no exception";
  } catch (const Panic& p) {
    // The exception carries just the message, without the usage text that is printed beside it.
    EXPECT_STREQ(p.what(), "unknown flag: --x");
  }
}

// Matches whole names exactly and leaves its own results unchanged. That second property matters
// because names are normalised again on lookup, after being stored in normalised form.
NormalizedName Vornish(FlagSet*, std::string_view name) {
  if (name == "baseUrl") return "baseURL";
  if (name == "uglyUrls") return "uglyURLs";
  return NormalizedName(name);
}

TEST(NormalizeTest, ReKeysAndLooksUp) {
  auto set = NewFlagSet("n", ErrorHandling::ErrorReturn);
  std::ostringstream sink;
  set->SetOutput(&sink);
  // One flag is defined before the function is installed and one after, which covers both
  // re-keying and normalising at definition. The pointer taken here must still see the parsed
  // value, since re-keying moves the Flag record and not its storage.
  std::string* before = set->String("baseUrl", "", "u");
  set->SetNormalizeFunc(Vornish);
  bool* after = set->Bool("uglyUrls", false, "u");
  ASSERT_NE(set->Lookup("baseURL"), nullptr);
  EXPECT_EQ(set->Lookup("baseUrl"), set->Lookup("baseURL"));
  EXPECT_EQ(set->Lookup("baseURL")->Name, "baseURL");
  EXPECT_EQ(set->Lookup("uglyUrls")->Name, "uglyURLs");
  ASSERT_FALSE(set->Parse({"--baseUrl=x", "--uglyUrls"}));
  EXPECT_EQ(*before, "x");
  EXPECT_TRUE(*after);
  EXPECT_TRUE(set->Changed("baseUrl"));
  // The help test compares the name as written, not normalised.
  EXPECT_TRUE(set->Parse({"--help"}).Is(ErrHelp()));
  // Only the listed spellings are changed, so the all-lowercase form comes back as given.
  EXPECT_EQ(set->GetNormalizeFunc()(set.get(), "baseurl"), "baseurl");
  auto plain = NewFlagSet("p", ErrorHandling::ErrorReturn);
  EXPECT_EQ(plain->GetNormalizeFunc()(plain.get(), "baseUrl"), "baseUrl");
}

TEST(UsageTest, LinesInByteOrder) {
  auto set = NewFlagSet("u", ErrorHandling::ErrorReturn);
  set->BoolP("verbose", "v", false, "verbose output");
  set->String("cacheDir", "", "cache %s folder");
  set->Int("alpha", 7, "a number");
  set->String("Zeta", "z z", "capital first");
  set->StringP("hidden", "x", "", "not shown");
  set->String("old", "", "not shown");
  set->BoolP("quiet", "q", false, "short form deprecated");
  set->CountP("level", "l", "count");
  ASSERT_FALSE(set->MarkHidden("hidden"));
  ASSERT_FALSE(set->MarkDeprecated("old", "use new"));
  ASSERT_FALSE(set->MarkShorthandDeprecated("quiet", "use --quiet"));
  // Zeta comes first because the byte for Z (0x5A) is below that for a (0x61). The %s must appear
  // untouched, as usage text is not a format string. Hidden and old are missing, and quiet has
  // lost its letter but keeps its line.
  EXPECT_EQ(set->FlagUsages(),
            "      --Zeta=\"z z\": capital first\n"
            "      --alpha=7: a number\n"
            "      --cacheDir=\"\": cache %s folder\n"
            "  -l, --level[=0]: count\n"
            "      --quiet[=false]: short form deprecated\n"
            "  -v, --verbose[=false]: verbose output\n");
  std::ostringstream out;
  set->SetOutput(&out);
  set->PrintDefaults();
  EXPECT_EQ(out.str(), set->FlagUsages());
}

TEST(DefineTest, ClashesThrowAndWrite) {
  auto set = NewFlagSet("d", ErrorHandling::ErrorReturn);
  std::ostringstream out;
  set->SetOutput(&out);
  set->StringP("name", "n", "", "");
  struct Case {
    std::string flag, shorthand, what, line;
  } cases[] = {
      {"name", "", "d flag redefined: name", "d flag redefined: name\n"},
      {"other", "n", "shorthand redefinition",
       "d shorthand reused: 'n' for other already used for name\n"},
      {"long", "ll", "shorthand is more than one character",
       "d shorthand more than ASCII character: ll\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    // Clearing the stream lets each case compare its own output alone.
    out.str("");
    try {
      set->StringP(c.flag, c.shorthand, "", "");
      ADD_FAILURE() << "no exception";
    } catch (const Panic& p) {
      // Comparing with a std::string compares the text; two plain char pointers would be compared
      // by address.
      EXPECT_EQ(p.what(), c.what);
    }
    EXPECT_EQ(out.str(), c.line);
  }
  // The letter keeps its first flag; the clashing flags stay defined by name.
  ASSERT_FALSE(set->Parse({"-n", "v"}));
  EXPECT_EQ(set->Lookup("name")->Value->String(), "v");
  EXPECT_NE(set->Lookup("other"), nullptr);
  EXPECT_NE(set->Lookup("long"), nullptr);
}

// The calls inside the table run in order while the array is built, so all the errors exist before
// the loop starts checking them.
TEST(FlagSetTest, SetMarksAnnotationsAndSharing) {
  auto set = NewFlagSet("s", ErrorHandling::ErrorReturn);
  int64_t* port = set->Int("port", 1, "");
  set->String("old", "", "");
  struct Case {
    std::string what;
    Error err;
    std::string message;
  } cases[] = {
      {"set missing", set->Set("nosuch", "1"), "no such flag -nosuch"},
      {"set bad value", set->Set("port", "x"), "parsing \"x\": invalid syntax"},
      {"annotate missing", set->SetAnnotation("nosuch", "k", {}), "no such flag -nosuch"},
      {"deprecate missing", set->MarkDeprecated("nosuch", "m"), "flag \"nosuch\" does not exist"},
      {"deprecate empty", set->MarkDeprecated("old", ""),
       "deprecated message for flag \"old\" must be set"},
      {"shorthand empty", set->MarkShorthandDeprecated("old", ""),
       "deprecated message for flag \"old\" must be set"},
      {"hide missing", set->MarkHidden("nosuch"), "flag \"nosuch\" does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.err.message(), c.message);
  }
  // The rejected "x" above must not have marked port as changed, and an unknown name simply
  // reports false.
  EXPECT_FALSE(set->Changed("port"));
  EXPECT_FALSE(set->Changed("nosuch"));

  // Set by program writes the deprecation warning to standard error only.
  ASSERT_FALSE(set->MarkDeprecated("old", "gone"));
  std::ostringstream err;
  // Results are kept in e1 and e2 and checked only after the buffer is restored. A failing ASSERT
  // would return early and leave std::cerr pointing at a destroyed stream.
  auto* saved = std::cerr.rdbuf(err.rdbuf());
  Error e1 = set->Set("port", "5");
  Error e2 = set->Set("old", "x");
  std::cerr.rdbuf(saved);
  EXPECT_FALSE(e1);
  EXPECT_FALSE(e2);
  EXPECT_EQ(*port, 5);
  EXPECT_TRUE(set->Changed("port"));
  EXPECT_EQ(err.str(), "Flag --old has been deprecated, gone\n");

  ASSERT_FALSE(set->SetAnnotation("port", "k", {"a"}));
  ASSERT_FALSE(set->SetAnnotation("port", "k", {"b", "c"}));
  // A second annotation under the same key replaces the first list instead of adding to it.
  EXPECT_EQ(set->Lookup("port")->Annotations.at("k"), (std::vector<std::string>{"b", "c"}));

  // A merged flag is the same record in both sets.
  auto other = NewFlagSet("o", ErrorHandling::ErrorReturn);
  other->Int("port", 9, "");
  other->AddFlagSet(set.get());
  other->AddFlagSet(nullptr);
  // Both sets defined port themselves, so the merge kept the existing one; old was missing from
  // other and is now shared.
  EXPECT_NE(other->Lookup("port"), set->Lookup("port"));
  EXPECT_EQ(other->Lookup("old"), set->Lookup("old"));
  std::vector<std::string> visited;
  set->Visit([&](Flag* f) { visited.push_back(f->Name); });
  // The order is by name, although port was set before old.
  EXPECT_EQ(visited, (std::vector<std::string>{"old", "port"}));
}

TEST(ParseTest, DeprecationWarnings) {
  auto set = NewFlagSet("w", ErrorHandling::ErrorReturn);
  set->BoolP("quiet", "q", false, "");
  set->BoolP("old", "o", false, "");
  ASSERT_FALSE(set->MarkShorthandDeprecated("quiet", "use --quiet"));
  ASSERT_FALSE(set->MarkDeprecated("old", "gone"));
  std::ostringstream err;
  auto* saved = std::cerr.rdbuf(err.rdbuf());
  // The long --quiet gives no warning, since only its letter is deprecated. For -o the flag itself
  // is deprecated, so the warning names --old.
  Error e = set->Parse({"--quiet", "-q", "-o"});
  std::cerr.rdbuf(saved);
  EXPECT_FALSE(e);
  EXPECT_EQ(err.str(),
            "Flag shorthand -q has been deprecated, use --quiet\n"
            "Flag --old has been deprecated, gone\n");
}

TEST(ParseDeathTest, ErrorExitEndsWithStatusTwo) {
  // The exit happens in a child process. No output is set there, so the message and usage go to
  // standard error, where the pattern is looked for.
  EXPECT_EXIT(
      {
        auto set = NewFlagSet("exiting", ErrorHandling::ErrorExit);
        (void)set->Parse({"--nosuch"});
      },
      ::testing::ExitedWithCode(2), "unknown flag: --nosuch\nUsage of exiting:\n");
}

TEST(CommandLineTest, ProcessWideSet) {
  // This holds only while nothing linked into the test program defines a flag on the process-wide
  // set.
  EXPECT_FALSE(CommandLine().HasFlags());
  EXPECT_EQ(ErrHelp().message(), "morsk: help requested");
  FlagSet zero;
  zero.Init("z", ErrorHandling::ErrorReturn);
  EXPECT_EQ(zero.ArgsLenAtDash(), -1);
  ASSERT_FALSE(zero.Parse({"a", "b"}));  // a zero set keeps interspersed parsing off
  EXPECT_EQ(zero.Args(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace vorn::morsk
