/*
 * Runs the lexer and the parser over tables of inputs and compares printed forms, so one string
 * equality covers a whole token list or tree. Lexer results are flattened by Describe, while trees
 * are printed by String(), which gives back template text, or by Dump(), which shows the kinds of
 * nodes. Inputs that must fail are matched by their exact error message, line number included. The
 * tests share no state, and each table loop sets a SCOPED_TRACE so that a failure names its row.
 */
#include "platform/template/parse.h"

#include <gtest/gtest.h>

#include "platform/template/lex.h"

namespace vorn::tmpl {
namespace {

// The function table for all Parse calls here. The parser asks only whether a name exists, not how
// many arguments it takes, so a bare {{printf}} parses, while a name outside this list ends in
// "function ... not defined".
bool KnownFunction(std::string_view name) {
  return name == "printf" || name == "f" || name == "html" || name == "len";
}

// One lexer row. The expected tokens are in the notation Describe builds, so a change of that
// notation means rewriting the whole table. A row that fails ends with ERR(...) and has no EOF
// after it, because the error is the last item.
struct LexCase {
  const char* name;
  const char* input;
  const char* tokens;  // type letters and texts, one per token
};

// Flattens a token list into one line, with a blank between tokens. For "a {{- 3 -}} b" it gives
// "T[a] [{{] [3] [}}] T[b] EOF": the trimmed blanks and the markers themselves are gone.
std::string Describe(const std::vector<Item>& items) {
  std::string out;
  for (const Item& it : items) {
    if (!out.empty()) out += ' ';
    switch (it.type) {
      // The cases that end in continue go straight to the next item and so skip the bracketed text
      // added after the switch. Those that break fall through to it.
      case ItemType::kError:
        out += "ERR(" + it.message + ")";
        continue;
      case ItemType::kEOF:
        out += "EOF";
        continue;
      // A run of blanks inside an action prints as one mark whatever its length. It has to show,
      // since the parser needs it to tell separate arguments from adjacent ones such as 3`x`.
      case ItemType::kSpace:
        out += "_";
        continue;
      case ItemType::kText:
        out += "T";
        break;
      // Any other type prints its text alone, so these rows do not tell a keyword from an
      // identifier of the same spelling. The parser tests catch such a mix-up, because there the
      // type decides the outcome.
      default:
        break;
    }
    out += "[" + std::string(it.val) + "]";
  }
  return out;
}

// The lexer takes no function check, so unknown names such as echo and noargs are ordinary tokens
// here. Comments yield no token at all, a chain like .x.y.z yields one token per field, and
// parentheses are already balanced at this stage.
TEST(Lex, Tokens) {
  // Some rows differ by one character on purpose. In "{{- 3}}" the minus is a trim marker because
  // a blank follows, in "{{-3}}" it belongs to the number. A newline may stand inside a raw quote,
  // but in an ordinary quote or between the tokens of an action it is an error.
  const LexCase cases[] = {
      {"empty", "", "EOF"},
      {"text", "now is the time", "T[now is the time] EOF"},
      {"comment", "hello-{{/* this is a comment */}}-world", "T[hello-] T[-world] EOF"},
      {"punctuation", "{{,@% }}", "[{{] [,] [@] [%] _ [}}] EOF"},
      {"parens", "{{((3))}}", "[{{] [(] [(] [3] [)] [)] [}}] EOF"},
      {"for", "{{for}}", "[{{] [for] [}}] EOF"},
      {"quote", R"({{"abc \n\t\" "}})", R"([{{] ["abc \n\t\" "] [}}] EOF)"},
      {"raw quote with newline", "{{`now is{{\n}}the time`}}",
       "[{{] [`now is{{\n}}the time`] [}}] EOF"},
      {"numbers", "{{1 02 0x14 -7.2i 1e3 +1.2e-4 4.2i 1+2i}}",
       "[{{] [1] _ [02] _ [0x14] _ [-7.2i] _ [1e3] _ [+1.2e-4] _ [4.2i] _ [1+2i] [}}] EOF"},
      {"characters", R"({{'a' '\n' '\'' '\\' '\u00FF' '\xFF' '本'}})",
       R"([{{] ['a'] _ ['\n'] _ ['\''] _ ['\\'] _ ['\u00FF'] _ ['\xFF'] _ ['本'] [}}] EOF)"},
      {"keywords and bools", "{{range if else end with true nil}}",
       "[{{] [range] _ [if] _ [else] _ [end] _ [with] _ [true] _ [nil] [}}] EOF"},
      {"dots and fields", "{{.x . .2 .x.y.z}}", "[{{] [.x] _ [.] _ [.2] _ [.x] [.y] [.z] [}}] EOF"},
      {"variables", "{{$c := printf $ $hello $23 $ $var.Field .Method}}",
       "[{{] [$c] _ [:=] _ [printf] _ [$] _ [$hello] _ [$23] _ [$] _ [$var] [.Field] _ "
       "[.Method] [}}] EOF"},
      {"pipeline", "intro {{echo hi 1.2 |noargs|args 1 \"hi\"}} outro",
       "T[intro ] [{{] [echo] _ [hi] _ [1.2] _ [|] [noargs] [|] [args] _ [1] _ [\"hi\"] [}}] "
       "T[ outro] EOF"},
      {"declaration", "{{$v := 3}}", "[{{] [$v] _ [:=] _ [3] [}}] EOF"},
      {"two declarations", "{{$v , $w := 3}}", "[{{] [$v] _ [,] _ [$w] _ [:=] _ [3] [}}] EOF"},
      {"field of parenthesized", "{{(.X).Y}}", "[{{] [(] [.X] [)] [.Y] [}}] EOF"},
      {"trim left", "hello- \n\t{{- 3}}", "T[hello-] [{{] [3] [}}] EOF"},
      {"trim right", "{{3 -}} \n-world", "[{{] [3] [}}] T[-world] EOF"},
      {"trim both", "a {{- 3 -}} b", "T[a] [{{] [3] [}}] T[b] EOF"},
      {"trim comment", "a {{- /* c */ -}} b", "T[a] T[b] EOF"},
      {"minus number is no marker", "{{-3}}", "[{{] [-3] [}}] EOF"},
      {"other delimiters", "$$ .X @@", "T[$$ .X @@] EOF"},
      {"badchar", "#{{\x01}}", "T[#] [{{] ERR(unrecognized character in action: U+0001)"},
      {"unclosed action", "{{\n}}", "[{{] ERR(unclosed action)"},
      {"EOF in action", "{{range", "[{{] [range] ERR(unclosed action)"},
      {"unclosed quote", "{{\"\n\"}}", "[{{] ERR(unterminated quoted string)"},
      {"unclosed raw quote", "{{`xx}}", "[{{] ERR(unterminated raw quoted string)"},
      {"unclosed char constant", "{{'\n}}", "[{{] ERR(unterminated character constant)"},
      {"bad number", "{{3k}}", "[{{] ERR(bad number syntax: \"3k\")"},
      {"bad field character", "{{.A#}}", "[{{] ERR(bad character U+0023 '#')"},
      {"bad variable character", "{{$x+2}}", "[{{] ERR(bad character U+002B '+')"},
      {"unclosed paren", "{{(3}}", "[{{] [(] [3] ERR(unclosed left paren)"},
      {"extra right paren", "{{3)}}", "[{{] [3] [)] ERR(unexpected right paren U+0029 ')')"},
      {"lone colon", "{{:}}", "[{{] ERR(expected :=)"},
      {"unclosed comment", "{{/*x", "ERR(unclosed comment)"},
      {"comment before delimiter", "{{/*x*/ }}", "ERR(comment ends before closing delimiter)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(Lex(c.input)), c.tokens);
  }
}

// With other delimiters, $$ opens an action instead of being plain text, as it is in the table
// above.
TEST(Lex, DelimitersAndLines) {
  auto items = Lex("$$.X@@ a\nb $$ 7 @@", "$$", "@@");
  EXPECT_EQ(Describe(items), "[$$] [.X] [@@] T[ a\nb ] [$$] _ [7] _ [@@] EOF");
  // An assertion, not an expectation, since reading items[4] from a shorter list would be
  // undefined.
  ASSERT_GE(items.size(), 6u);
  // Item 4 is the second $$. Lines count from one and one newline lies before it, hence 2.
  EXPECT_EQ(items[4].line, 2);
  // Offsets count from zero over the whole text: "$$.X@@" takes 0 to 5 and " a\nb " takes 6 to 10,
  // so the delimiter starts at 11.
  EXPECT_EQ(items[4].pos, 11);
}

// The wording for a token as it appears in parser errors, for example "unexpected <if> in input".
// Keywords go in angle brackets, other text is quoted.
TEST(Lex, Describe) {
  Item it;
  it.type = ItemType::kString;
  it.val = "\"0123456789abc\"";
  // Long text is cut to ten characters before quoting: the opening quote and the digits 0 to 8.
  // The dots stand outside the closing quote to mark the cut.
  EXPECT_EQ(it.Describe(), "\"\\\"012345678\"...");
  it.type = ItemType::kIf;
  it.val = "if";
  EXPECT_EQ(it.Describe(), "<if>");
  it.type = ItemType::kChar;
  it.val = ")";
  EXPECT_EQ(it.Describe(), "\")\"");
}

struct ParseCase {
  const char* name;
  const char* input;
  const char* result;  // String() of the text's own tree, or the exact error
  // Defaults to true so that only failing rows have to spell it out. It decides whether result is
  // read as a printed tree or as an error message.
  bool ok = true;
};

// Printing gives a normal form, not the input. The pipe gets blanks around it, a raw-quoted
// template name comes back in double quotes, comments vanish and a block leaves only its
// {{template}} call. An else-if becomes an if nested in the else branch, so the printed form has
// one {{end}} for each if although the input closes the whole chain with one.
TEST(Parse, Trees) {
  // The line in an error is that of the offending token, so "line1\n{{" reports 2. Other rules
  // held by the failing rows: a variable ends with its control structure, only range takes two
  // variables, {{define}} may not stand inside another structure, and a constant cannot be a later
  // stage of a pipeline.
  const ParseCase cases[] = {
      {"empty", "", ""},
      {"comment", "{{/*\n\n\n*/}}", ""},
      {"spaces", " \t\n", " \t\n"},
      {"text", "some text", "some text"},
      {"empty action", "{{}}", "template: test:1: missing value for command", false},
      {"field", "{{.X}}", "{{.X}}"},
      {"simple command", "{{printf}}", "{{printf}}"},
      {"$ invocation", "{{$}}", "{{$}}"},
      {"variable invocation", "{{with $x := 3}}{{$x 23}}{{end}}",
       "{{with $x := 3}}{{$x 23}}{{end}}"},
      {"variable with fields", "{{$.I}}", "{{$.I}}"},
      {"multi-word command", "{{printf `%d` 23}}", "{{printf `%d` 23}}"},
      {"pipeline", "{{.X|.Y}}", "{{.X | .Y}}"},
      {"pipeline with decl", "{{$x := .X|.Y}}", "{{$x := .X | .Y}}"},
      {"nested pipeline", "{{.X (.Y .Z) (.A | .B .C) (.E)}}", "{{.X (.Y .Z) (.A | .B .C) (.E)}}"},
      {"field applied to parentheses", "{{(.Y .Z).Field}}", "{{(.Y .Z).Field}}"},
      {"simple if", "{{if .X}}hello{{end}}", "{{if .X}}hello{{end}}"},
      {"if with else", "{{if .X}}true{{else}}false{{end}}", "{{if .X}}true{{else}}false{{end}}"},
      {"if with else if", "{{if .X}}true{{else if .Y}}false{{end}}",
       "{{if .X}}true{{else}}{{if .Y}}false{{end}}{{end}}"},
      {"if else chain", "+{{if .X}}X{{else if .Y}}Y{{else if .Z}}Z{{end}}+",
       "+{{if .X}}X{{else}}{{if .Y}}Y{{else}}{{if .Z}}Z{{end}}{{end}}{{end}}+"},
      {"simple range", "{{range .X}}hello{{end}}", "{{range .X}}hello{{end}}"},
      {"chained field range", "{{range .X.Y.Z}}hello{{end}}", "{{range .X.Y.Z}}hello{{end}}"},
      {"nested range", "{{range .X}}hello{{range .Y}}goodbye{{end}}{{end}}",
       "{{range .X}}hello{{range .Y}}goodbye{{end}}{{end}}"},
      {"range with else", "{{range .X}}true{{else}}false{{end}}",
       "{{range .X}}true{{else}}false{{end}}"},
      {"range over pipeline", "{{range .X|.M}}true{{else}}false{{end}}",
       "{{range .X | .M}}true{{else}}false{{end}}"},
      {"range []int", "{{range .SI}}{{.}}{{end}}", "{{range .SI}}{{.}}{{end}}"},
      {"range 1 var", "{{range $x := .SI}}{{.}}{{end}}", "{{range $x := .SI}}{{.}}{{end}}"},
      {"range 2 vars", "{{range $x, $y := .SI}}{{.}}{{end}}",
       "{{range $x, $y := .SI}}{{.}}{{end}}"},
      {"constants", "{{range .SI 1 -3.2i true false 'a' nil}}{{end}}",
       "{{range .SI 1 -3.2i true false 'a' nil}}{{end}}"},
      {"template", "{{template `x`}}", "{{template \"x\"}}"},
      {"template with arg", "{{template `x` .Y}}", "{{template \"x\" .Y}}"},
      {"with", "{{with .X}}hello{{end}}", "{{with .X}}hello{{end}}"},
      {"with with else", "{{with .X}}hello{{else}}goodbye{{end}}",
       "{{with .X}}hello{{else}}goodbye{{end}}"},
      {"trim markers", "x \r\n\t{{- 3 -}}\n\n\ty", "x{{3}}y"},
      {"comment trim", "x \r\n\t{{- /* hi */ -}}\n\n\ty", "xy"},
      {"block", "a{{block \"inner\" .}}bar{{.}}baz{{end}}b", "a{{template \"inner\" .}}b"},
      {"function check", "{{f .X | html}}", "{{f .X | html}}"},
      // Errors.
      {"unclosed action", "hello{{range", "template: test:1: unexpected unclosed action in range",
       false},
      {"unclosed action in command", "line1\n{{",
       "template: test:2: unexpected unclosed action in command", false},
      {"unmatched end", "{{end}}", "template: test:1: unexpected {{end}}", false},
      {"unmatched else", "{{else}}", "template: test:1: unexpected {{else}}", false},
      {"missing end", "hello{{range .x}}", "template: test:1: unexpected EOF", false},
      {"missing end after else", "hello{{range .x}}{{else}}", "template: test:1: unexpected EOF",
       false},
      {"undefined function", "hello{{undefined}}",
       "template: test:1: function \"undefined\" not defined", false},
      {"undefined variable", "{{$x}}", "template: test:1: undefined variable \"$x\"", false},
      {"variable undefined after end", "{{with $x := 4}}{{end}}{{$x}}",
       "template: test:1: undefined variable \"$x\"", false},
      {"declare with field", "{{with $x.Y := 4}}{{end}}",
       "template: test:1: undefined variable \"$x\"", false},
      {"template with field ref", "{{template .X}}",
       "template: test:1: unexpected \".X\" in template invocation", false},
      {"template with var", "{{template $v}}",
       "template: test:1: unexpected \"$v\" in template invocation", false},
      {"invalid punctuation", "{{printf 3, 4}}", "template: test:1: unexpected \",\" in operand",
       false},
      {"multidecl outside range", "{{with $v, $u := 3}}{{end}}",
       "template: test:1: too many declarations in with", false},
      {"too many decls in range", "{{range $u, $v, $w := 3}}{{end}}",
       "template: test:1: too many declarations in range", false},
      {"dot applied to parentheses", "{{printf (printf .).}}",
       "template: test:1: unexpected <.> in operand", false},
      {"adjacent args", "{{printf 3`x`}}", "template: test:1: unexpected \"`x`\" in operand",
       false},
      {"adjacent args with .", "{{printf `x`.}}", "template: test:1: unexpected <.> in operand",
       false},
      {"extra end after if", "{{if .X}}a{{else if .Y}}b{{end}}{{end}}",
       "template: test:1: unexpected {{end}}", false},
      {"else after else", "{{if .X}}a{{else}}b{{else}}c{{end}}",
       "template: test:1: expected end; found {{else}}", false},
      {"else if after with", "{{with .X}}a{{else if .Y}}b{{end}}",
       "template: test:1: unexpected <if> in input", false},
      {"assignment", "{{$x := 1}}{{$x = 1}}", "template: test:1: unexpected \"=\" in operand",
       false},
      {"nil is not a command after pipe", "{{12|false}}",
       "template: test:1: non executable command in pipeline stage 2", false},
      {"empty parens", "{{ ( ) }}", "template: test:1: missing value for parenthesized pipeline",
       false},
      {"missing template pipeline", "{{template \"x\" }}", "{{template \"x\"}}"},
      {"define in if", "{{if .X}}{{define \"a\"}}x{{end}}{{end}}",
       "template: test:1: unexpected <define> in command", false},
      {"field after literal", "{{\"x\".A}}",
       "template: test:1: unexpected . after term \"\\\"x\\\"\"", false},
      {"field after nil", "{{nil.A}}", "template: test:1: unexpected . after term \"nil\"", false},
      {"field after dot", "{{..A}}", "template: test:1: unexpected . after term \".\"", false},
      {"extra paren", "{{.X 1 2 3)}}", "template: test:1: unexpected \")\" in input", false},
      {"unclosed paren", "{{(.X}}", "template: test:1: unclosed left paren", false},
      {"illegal octal", "{{089}}", "template: test:1: illegal number syntax: \"089\"", false},
      {"illegal hex", "{{0x}}", "template: test:1: illegal number syntax: \"0x\"", false},
      {"minus alone", "{{-}}", "template: test:1: illegal number syntax: \"-\"", false},
      {"integer overflow", "{{99999999999999999999}}",
       "template: test:1: integer overflow: \"99999999999999999999\"", false},
      {"long char constant", "{{'xy'}}", "template: test:1: malformed character constant: 'xy'",
       false},
      {"bad escape", R"({{"\q"}})", "template: test:1: invalid syntax", false},
      {"error line", "a\nb\n{{.X\n}}", "template: test:3: unclosed action", false},
      {"block without pipeline", "{{block \"x\"}}a{{end}}",
       "template: test:1: missing value for block clause", false},
      {"unclosed right paren in paren", "{{(.X 1}}", "template: test:1: unclosed left paren",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [trees, err] = Parse("test", c.input, "", "", KnownFunction);
    // For a failing row only the message is compared; the trees are left alone because none are
    // returned with an error.
    if (!c.ok) {
      EXPECT_EQ(err.message(), c.result);
      continue;
    }
    // These two assertions guard the calls to back() below, which is undefined on an empty list. A
    // failure here ends the whole test, so later rows do not run.
    ASSERT_FALSE(err) << err.message();
    ASSERT_FALSE(trees.empty());
    // The text's own tree is completed last. In the block row the list also holds "inner", which
    // comes before it.
    EXPECT_EQ(trees.back()->name(), "test");
    EXPECT_EQ(trees.back()->String(), c.result);
  }
}

// Dump shows what String() hides. In {{(f).A $}} the field is applied to a parenthesised pipeline
// and gives a chain node, whereas .X.Y, two tokens to the lexer, becomes a single field node, and
// $e.N a single variable node.
TEST(Parse, Dump) {
  const struct {
    const char* input;
    const char* dump;
  } cases[] = {
      {"a{{.X.Y 1 \"s\"}}", "list[\"a\" {{pipe(cmd(field(.X.Y) num(1) str(\"s\")))}}]"},
      {"{{$x := f . | printf}}", "list[{{pipe($x := cmd(func(f) dot) | cmd(func(printf)))}}]"},
      {"{{(f).A $}}", "list[{{pipe(cmd(chain(pipe(cmd(func(f))).A) var($)))}}]"},
      {"{{if .A}}x{{else}}y{{end}}", "list[if(pipe(cmd(field(.A))) list[\"x\"] else list[\"y\"])]"},
      {"{{range $i, $e := .L}}{{$e.N}}{{end}}",
       "list[range(pipe($i $e := cmd(field(.L))) list[{{pipe(cmd(var($e.N)))}}])]"},
      {"{{template \"t\" true nil}}", "list[template(\"t\" pipe(cmd(bool(true) nil)))]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto [trees, err] = Parse("d", c.input, "", "", KnownFunction);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(trees.back()->root()->Dump(), c.dump);
  }
}

// Definitions are listed as they end, and a block counts as one: a, b, c, then the text itself.
TEST(Parse, Definitions) {
  auto [trees, err] = Parse("top",
                            "{{define \"a\"}}A{{end}} {{define `b`}}B{{.}}{{end}}\n"
                            "{{block \"c\" .}}C{{end}}",
                            "", "", KnownFunction);
  ASSERT_FALSE(err) << err.message();
  // Asserted because the checks below index up to trees[3].
  ASSERT_EQ(trees.size(), 4u);
  EXPECT_EQ(trees[0]->name(), "a");
  EXPECT_EQ(trees[0]->String(), "A");
  EXPECT_EQ(trees[1]->name(), "b");
  EXPECT_EQ(trees[2]->name(), "c");
  EXPECT_EQ(trees[3]->name(), "top");
  // What lies between the definitions stays in the outer tree: the blank after the first, the
  // newline after the second, and the call the block leaves behind. That call is why the tree is
  // not empty.
  EXPECT_EQ(trees[3]->String(), " \n{{template \"c\" .}}");
  EXPECT_FALSE(trees[3]->IsEmpty());
  // A definition keeps the name of the text it was parsed from next to its own name.
  EXPECT_EQ(trees[0]->parse_name(), "top");

  // A text of definitions only has an empty tree of its own.
  auto [only, err2] = Parse("x", "{{define \"y\"}}Y{{end}}\n", "", "", KnownFunction);
  ASSERT_FALSE(err2);
  // The newline after {{end}} does not count, since a body of white space alone is empty.
  EXPECT_TRUE(only.back()->IsEmpty());

  // Defining the text's own name: the definition wins over the empty text.
  auto [own, err3] = Parse("x", "{{define \"x\"}}X{{end}}", "", "", KnownFunction);
  ASSERT_FALSE(err3);
  // The definition is completed first, so the text's own tree arrives as a second, empty body for
  // "x" and is dropped. Here the last tree is therefore the definition.
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0]->String(), "X");

  // The duplicate row has "template:" twice because the inner message carries its own prefix. The
  // last row shows that a definition starts with a fresh set of variables: $x, declared outside,
  // is unknown within it.
  const ParseCase errors[] = {
      {"twice", "{{define \"a\"}}a{{end}}{{define \"a\"}}b{{end}}",
       "template: top:1: template: multiple definition of template \"a\"", false},
      {"define name", "{{define a}}a{{end}}", "template: top:1: unexpected \"a\" in define clause",
       false},
      {"define without end", "{{define \"a\"}}a", "template: top:1: unexpected EOF", false},
      {"define ended by else", "{{define \"a\"}}a{{else}}b{{end}}",
       "template: top:1: unexpected {{else}} in define clause", false},
      {"define sees no outer variables", "{{$x := 1}}{{define \"a\"}}{{$x}}{{end}}",
       "template: top:1: undefined variable \"$x\"", false},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.name);
    auto [t, e] = Parse("top", c.input, "", "", KnownFunction);
    EXPECT_EQ(e.message(), c.result);
  }
  // An empty second definition is dropped.
  auto [dup, err4] =
      Parse("top", "{{define \"a\"}}a{{end}}{{define \"a\"}} {{end}}", "", "", KnownFunction);
  ASSERT_FALSE(err4) << err4.message();
  // The second body is a single blank, which counts as empty, so the first definition stands and
  // no error is raised.
  EXPECT_EQ(dup[0]->String(), "a");
}

// One literal can have several readings at once, and each flag is set when the value fits that
// type exactly. 1e3 is also an integer, 1.5 is only a float, -12 has no unsigned reading but -0
// has. A complex literal gains the real readings when its imaginary part is zero, as in 1+0i. A
// leading zero means octal, so 010 is 8.
TEST(Parse, NumberReadings) {
  const struct {
    const char* text;
    bool is_int, is_uint, is_float, is_complex;
    // The values i and f are compared only when the matching flag is set, so the zeros in rows
    // such as 1i are not checked.
    int64_t i;
    double f;
  } cases[] = {
      {"0", true, true, true, false, 0, 0},
      {"-0", true, true, true, false, 0, 0},
      {"73", true, true, true, false, 73, 73},
      {"0x1f", true, true, true, false, 31, 31},
      {"010", true, true, true, false, 8, 8},
      {"-12", true, false, true, false, -12, -12},
      {"1e3", true, true, true, false, 1000, 1000},
      {"1.5", false, false, true, false, 0, 1.5},
      {"'a'", true, true, true, false, 97, 97},
      {"1i", false, false, false, true, 0, 0},
      {"0i", true, true, true, true, 0, 0},
      {"1+0i", true, true, true, true, 1, 1},
      {"18446744073709551615", false, true, true, false, 0, 18446744073709551615.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The first operand must be a std::string, because two plain character pointers cannot be
    // added.
    auto [trees, err] = Parse("n", std::string("{{") + c.text + "}}", "", "", KnownFunction);
    ASSERT_FALSE(err) << err.message();
    // The casts are unchecked and rely on the shape of the input: a lone literal gives one action,
    // whose pipeline has one command with the number as its only argument. Both pointers are
    // borrowed from trees and are valid only within this pass of the loop.
    auto* action = static_cast<const ActionNode*>(trees.back()->root()->nodes[0].get());
    auto* n = static_cast<const NumberNode*>(action->pipe->cmds[0]->args[0].get());
    EXPECT_EQ(n->is_int, c.is_int);
    EXPECT_EQ(n->is_uint, c.is_uint);
    EXPECT_EQ(n->is_float, c.is_float);
    EXPECT_EQ(n->is_complex, c.is_complex);
    if (c.is_int) {
      EXPECT_EQ(n->int64, c.i);
    }
    if (c.is_float) {
      // Exact comparison works even for 18446744073709551615, which a double cannot hold: the
      // expected literal and the parsed value both round to 2 to the power 64.
      EXPECT_EQ(n->float64, c.f);
    }
  }
}

// Nesting grows in two ways, through control structures and through parentheses, and both must
// stop at the same limit with the same error.
TEST(Parse, DepthLimit) {
  std::string deep;
  // None of these 1001 ifs is closed. The limit has to strike on the way down, before the end of
  // the text is reached, or the error would be the one for a missing {{end}}.
  for (int i = 0; i < kMaxParseDepth + 1; ++i) deep += "{{if 1}}";
  auto [trees, err] = Parse("deep", deep, "", "", KnownFunction);
  EXPECT_EQ(err.message(), "template: deep:1: max expression depth exceeded");
  // These parentheses are balanced, so depth is the only thing wrong with the input.
  std::string parens = "{{" + std::string(kMaxParseDepth + 1, '(') + "1" +
                       std::string(kMaxParseDepth + 1, ')') + "}}";
  auto [t2, err2] = Parse("deep", parens, "", "", KnownFunction);
  EXPECT_EQ(err2.message(), "template: deep:1: max expression depth exceeded");
}

// A copy takes the new name but prints the same and keeps the same source.
TEST(Parse, Copy) {
  auto [trees, err] = Parse("c", "a{{if .X}}{{.Y | printf}}{{end}}", "", "", KnownFunction);
  ASSERT_FALSE(err);
  auto copy = trees.back()->Copy("c2");
  EXPECT_EQ(copy->name(), "c2");
  EXPECT_EQ(copy->String(), trees.back()->String());
  EXPECT_EQ(copy->source(), trees.back()->source());
  // Compares addresses: the copy must have a root of its own, so that the equal text above does
  // not come from sharing one tree.
  EXPECT_NE(copy->root(), trees.back()->root());
}

}  // namespace
}  // namespace vorn::tmpl
