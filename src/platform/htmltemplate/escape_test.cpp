/*
 * Checks the escaper from the outside: templates are parsed and executed, and the output or error
 * text is compared with tables. Render serves the tables of successful output with the values from
 * Data, and makes a new template for each case, so no rewritten tree carries over from one to the
 * next. The error tests execute with an empty Value, which is enough because the analysis fails
 * before anything is printed.
 */
#include <gtest/gtest.h>

#include "platform/htmltemplate/htmltemplate.h"

namespace vorn::htmltmpl {
namespace {

// The values that the tables name by one-letter keys. Keys not set here, such as .Missing and .JS,
// stand for absent values, which print nothing in text and an empty string literal in script.
Value Data() {
  // The lambda runs on the first call, and its result is kept for the later ones.
  static Value d = [] {
    Map m(types::MapStringAny());
    // These three strings hold '<' and '>', so the output shows which escaper ran: .H becomes
    // &lt;Hello&gt; in text, %3cHello%3e in a URL query and \x3cHello\x3e inside a JavaScript
    // string.
    m.Set("C", Value::String("<Cincinatti>"));
    m.Set("H", Value::String("<Hello>"));
    m.Set("G", Value::String("<Goodbye>"));
    // Two elements, so a range runs its body twice, and in script the list becomes an array
    // literal with two strings.
    m.Set("A", Value(List(types::ListOfString(), {Value::String("<a>"), Value::String("<b>")})));
    // Empty, so that with and range take their else lists and print .H.
    m.Set("E", Value(List(types::ListOfString())));
    // Script output puts a space on both sides of the number: alert({{.N}}) gives alert( 42 ). The
    // same padding keeps typeof{{.Z}} from fusing into one word.
    m.Set("N", Value::Int(42));
    m.Set("T", Value::Bool(true));
    m.Set("F", Value::Bool(false));
    // A nil pointer prints null in script but the escaped word &lt;nil&gt; in HTML text, unlike an
    // absent key, which prints nothing there.
    m.Set("Z", Value::Nil(types::PointerTo(types::Int())));
    // Typed as HTML, so text gets it unchanged. A quoted attribute gets it with the tags removed,
    // and a textarea gets it with the tags escaped; the &iexcl; entity stays as it is in all
    // three.
    m.Set("W", Value::OfString(types::HTML(),
                               "&iexcl;<b class=\"foo\">Hello</b>, <textarea>O'World</textarea>!"));
    return Value(m);
  }();
  return d;
}

// Takes one template from source to output. A failure comes back as a string with a prefix, so the
// comparison in the caller fails and shows the message without a separate check.
std::string Render(const std::string& text) {
  // Escaping rewrites trees in place and marks them, so a template shared between cases would
  // carry the state of the earlier ones.
  Template t = Template::New("t");
  if (Error err = t.Parse(text); err) return "PARSE ERROR: " + err.message();
  std::string out;
  // The analysis runs as part of Execute, so escaping errors surface here and not from Parse.
  // Whatever is in out is then discarded.
  if (Error err = t.Execute(out, Data()); err) return "ERROR: " + err.message();
  return out;
}

// One row of an output table. The comparison is exact, so spaces and the case of hex digits count.
struct Case {
  // Shown by SCOPED_TRACE when the row fails; it has no effect on the result.
  const char* name;
  const char* input;
  const char* output;
};

// Covers each kind of context at least briefly: text, attributes, URLs, script, style, comments
// and names built from values.
TEST(Escape, ReferenceVectors) {
  // The URL rows show how the text before an action decides its escapers. At the start of an href
  // a javascript: value is replaced by #ZgotmplZ, while "/javascript:80/foo/bar" passes unchanged.
  // After "?q=" the value is percent-encoded, so <Hello> becomes %3cHello%3e. In
  // urlBranchConflictMoot one branch ends after "?" and the other after "#"; both are the same URL
  // part, kQueryOrFrag, so the action that follows is accepted.
  const Case cases[] = {
      {"if", "{{if .T}}Hello{{end}}, {{.C}}!", "Hello, &lt;Cincinatti&gt;!"},
      {"overescaping1", "Hello, {{.C | html}}!", "Hello, &lt;Cincinatti&gt;!"},
      {"overescaping2", "Hello, {{html .C}}!", "Hello, &lt;Cincinatti&gt;!"},
      {"rangeBody", "{{range .A}}{{.}}{{end}}", "&lt;a&gt;&lt;b&gt;"},
      {"nonStringValue", "{{.T}}", "true"},
      {"constant", "<a href=\"/search?q={{\"'a<b'\"}}\">", "<a href=\"/search?q=%27a%3cb%27\">"},
      {"multipleAttrs", "<a b=1 c={{.H}}>", "<a b=1 c=&lt;Hello&gt;>"},
      {"urlStartRel", "<a href='{{\"/foo/bar?a=b&c=d\"}}'>", "<a href='/foo/bar?a=b&amp;c=d'>"},
      {"pathRelativeURLStart", "<a href=\"{{\"/javascript:80/foo/bar\"}}\">",
       "<a href=\"/javascript:80/foo/bar\">"},
      {"dangerousURLStart", "<a href='{{\"javascript:alert(%22pwned%22)\"}}'>",
       "<a href='#ZgotmplZ'>"},
      {"nonHierURL",
       "<a href={{\"mailto:Muhammed \\\"The Greatest\\\" Ali <m.ali@example.com>\"}}>",
       "<a href=mailto:Muhammed%20%22The%20Greatest%22%20Ali%20%3cm.ali@example.com%3e>"},
      {"urlQuery", "<a href='/search?q={{.H}}'>", "<a href='/search?q=%3cHello%3e'>"},
      {"urlFragment", "<a href='/faq#{{.H}}'>", "<a href='/faq#%3cHello%3e'>"},
      {"urlBranch", "<a href=\"{{if .F}}/foo?a=b{{else}}/bar{{end}}\">", "<a href=\"/bar\">"},
      {"urlBranchConflictMoot", "<a href=\"{{if .T}}/foo?a={{else}}/bar#{{end}}{{.C}}\">",
       "<a href=\"/foo?a=%3cCincinatti%3e\">"},
      {"jsStrValue", "<button onclick='alert({{.H}})'>",
       "<button onclick='alert(&#34;\\u003cHello\\u003e&#34;)'>"},
      {"jsNumericValue", "<button onclick='alert({{.N}})'>", "<button onclick='alert( 42 )'>"},
      {"jsNilValue", "<button onclick='alert(typeof{{.Z}})'>",
       "<button onclick='alert(typeof null )'>"},
      {"jsObjValueScript", "<script>alert({{.A}})</script>",
       "<script>alert([\"\\u003ca\\u003e\",\"\\u003cb\\u003e\"])</script>"},
      {"jsStr", "<button onclick='alert(&quot;{{.H}}&quot;)'>",
       "<button onclick='alert(&quot;\\x3cHello\\x3e&quot;)'>"},
      {"jsRe", "<button onclick='alert(/{{\"foo+bar\"}}/.test(\"\"))'>",
       "<button onclick='alert(/foo\\x2bbar/.test(\"\"))'>"},
      {"jsReBlank", "<script>alert(/{{\"\"}}/.test(\"\"));</script>",
       "<script>alert(/(?:)/.test(\"\"));</script>"},
      {"styleExpressionBlocked", "<p style=\"width: {{\"expression(alert(1337))\"}}\">",
       "<p style=\"width: ZgotmplZ\">"},
      {"styleIDPassed", "<style>p{{\"#my-ID\"}} { font: Arial }</style>",
       "<style>p#my-ID { font: Arial }</style>"},
      {"styleQuantityPassed", "<a style=\"left: {{\"2em\"}}; top: {{0}}\">",
       "<a style=\"left: 2em; top: 0\">"},
      {"styleURLQueryEncoded",
       "<p style=\"background: url(/img?name={{\"O'Reilly Animal(1)<2>.png\"}})\">",
       "<p style=\"background: url(/img?name=O%27Reilly%20Animal%281%29%3c2%3e.png)\">"},
      {"styleURLBadProtocolBlocked",
       "<a style=\"background: url('{{\"javascript:alert(1337)\"}}')\">",
       "<a style=\"background: url('#ZgotmplZ')\">"},
      {"styleStrGoodProtocolPassed",
       "<a style=\"background: '{{\"http://oreilly.com/O'Reilly Animals(1)<2>;{}.html\"}}'\">",
       "<a style=\"background: "
       "'http\\3a\\2f\\2foreilly.com\\2fO\\27Reilly Animals\\28 1\\29\\3c "
       "2\\3e\\3b\\7b\\7d.html'\">"},
      {"HTML comment", "<b>Hello, <!-- name of world -->{{.C}}</b>",
       "<b>Hello, &lt;Cincinatti&gt;</b>"},
      {"HTML normalization 1", "a < b", "a &lt; b"},
      {"HTML normalization 3", "a<<!-- --><!-- -->b", "a&lt;b"},
      {"HTML doctype not normalized", "<!DOCTYPE html>Hello, World!",
       "<!DOCTYPE html>Hello, World!"},
      {"No doctype injection", "<!{{\"DOCTYPE\"}}", "&lt;!DOCTYPE"},
      {"JS block comment flush with division", "<script>var a/*b*//c\nd</script>",
       "<script>var a /c\nd</script>"},
      {"JS attr line comment", "<a onclick=\"// alert({{.G}})\">", "<a onclick=\"// alert()\">"},
      {"HTML substitution commented out", "<p><!-- {{.H}} --></p>", "<p></p>"},
      {"typed HTML in text", "{{.W}}",
       "&iexcl;<b class=\"foo\">Hello</b>, <textarea>O'World</textarea>!"},
      {"typed HTML in attribute", "<div title=\"{{.W}}\">",
       "<div title=\"&iexcl;Hello, O&#39;World!\">"},
      {"typed HTML in RCDATA", "<textarea>{{.W}}</textarea>",
       "<textarea>&iexcl;&lt;b class=&#34;foo&#34;&gt;Hello&lt;/b&gt;, "
       "&lt;textarea&gt;O&#39;World&lt;/textarea&gt;!</textarea>"},
      {"No tag injection", "{{\"10$\"}}<{{\"script src,evil.org/pwnd.js\"}}...",
       "10$&lt;script src,evil.org/pwnd.js..."},
      {"conditional valueless attr name", "<input{{if .T}} checked{{end}} name=n>",
       "<input checked name=n>"},
      {"bad dynamic attribute name",
       "<div {{\"sTyle\"}}=\"{{\"color: expression(alert(1337))\"}}\">",
       "<div ZgotmplZ=\"color: expression(alert(1337))\">"},
      {"dynamic element name", "<h{{3}}><table><t{{\"head\"}}>...</h{{3}}>",
       "<h3><table><thead>...</h3>"},
  };
  // In the comment rows, watch what is left behind: an HTML comment vanishes, a JavaScript block
  // comment outside an attribute leaves one space, and a comment inside an attribute keeps its
  // marks while the value in it prints nothing. In jsReBlank an empty value prints (?:), because
  // two bare slashes would start a line comment instead of a regexp.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(c.input), c.output);
  }
}

// Variants of the cases above, with more on else lists, CSS values, comments split over nodes, and
// attribute names that depend on a condition.
TEST(Escape, MoreContexts) {
  // In jsReAmbigOk the body ends after a value and the missing else ends where a regexp could
  // start. Join turns that into JsCtx::kUnknown, which does no harm because no slash follows; the
  // Errors test has the same shape with a slash and expects a failure. In jsObjValueNotOverEscaped
  // an explicit html in the pipeline gives the same output as the plain action, so the value is
  // not escaped twice for HTML.
  const Case cases[] = {
      {"else", "{{if .F}}{{.H}}{{else}}{{.G}}{{end}}!", "&lt;Goodbye&gt;!"},
      {"declared variable", "{{with .C}}{{$msg := .}}Hello, {{$msg}}!{{end}}",
       "Hello, &lt;Cincinatti&gt;!"},
      {"assignment in if", "{{if $x := .H}}{{$x}}{{end}}", "&lt;Hello&gt;"},
      {"withElse", "{{with .E}}{{.}}{{else}}{{.H}}{{end}}", "&lt;Hello&gt;"},
      {"rangeElse", "{{range .E}}{{.}}{{else}}{{.H}}{{end}}", "&lt;Hello&gt;"},
      {"urlStartAbsOk", "<a href='{{\"http://example.com/foo/bar?a=b&c=d\"}}'>",
       "<a href='http://example.com/foo/bar?a=b&amp;c=d'>"},
      {"protocolRelativeURLStart", "<a href='{{\"//example.com:8000/foo/bar?a=b&c=d\"}}'>",
       "<a href='//example.com:8000/foo/bar?a=b&amp;c=d'>"},
      {"dangerousURLStart2", "<a href='  {{\"javascript:alert(%22pwned%22)\"}}'>",
       "<a href='  #ZgotmplZ'>"},
      {"urlPath", "<a href='http://{{\"javascript:80\"}}/foo'>",
       "<a href='http://javascript:80/foo'>"},
      {"jsBoolValue", "<button onclick='alert({{.T}})'>", "<button onclick='alert( true )'>"},
      {"jsObjValue", "<button onclick='alert({{.A}})'>",
       "<button onclick='alert([&#34;\\u003ca\\u003e&#34;,&#34;\\u003cb\\u003e&#34;])'>"},
      {"jsObjValueNotOverEscaped", "<button onclick='alert({{.A | html}})'>",
       "<button onclick='alert([&#34;\\u003ca\\u003e&#34;,&#34;\\u003cb\\u003e&#34;])'>"},
      {"jsStrNotUnderEscaped", "<button onclick='alert({{.C | urlquery}})'>",
       "<button onclick='alert(&#34;%3CCincinatti%3E&#34;)'>"},
      {"jsReAmbigOk", "<script>{{if true}}var x = 1{{end}}</script>", "<script>var x = 1</script>"},
      {"styleBidiPropNamePassed", "<p style=\"border-{{\"left\"}}: 0; border-{{\"right\"}}: 1in\">",
       "<p style=\"border-left: 0; border-right: 1in\">"},
      {"styleTagSelectorPassed", "<style>{{\"p\"}} { color: pink }</style>",
       "<style>p { color: pink }</style>"},
      {"stylePctPassed", "<table style=width:{{\"100%\"}}>", "<table style=width:100%>"},
      {"styleObfuscatedExpressionBlocked",
       "<p style=\"width: {{\"  e\\\\78preS\\x00Sio/**/n(alert(1337))\"}}\">",
       "<p style=\"width: ZgotmplZ\">"},
      {"styleMozBindingBlocked", "<p style=\"{{\"-moz-binding(alert(1337))\"}}: ...\">",
       "<p style=\"ZgotmplZ: ...\">"},
      {"styleFontNameString", "<p style='font-family: \"{{\"Times New Roman\"}}\"'>",
       "<p style='font-family: \"Times New Roman\"'>"},
      {"styleFontNameUnquoted", "<p style='font-family: {{\"Times New Roman\"}}'>",
       "<p style='font-family: Times New Roman'>"},
      {"styleStrQueryEncoded",
       "<p style=\"background: '/img?name={{\"O'Reilly Animal(1)<2>.png\"}}'\">",
       "<p style=\"background: '/img?name=O%27Reilly%20Animal%281%29%3c2%3e.png'\">"},
      {"styleStrBadProtocolBlocked", "<a style=\"background: '{{\"vbscript:alert(1337)\"}}'\">",
       "<a style=\"background: '#ZgotmplZ'\">"},
      {"styleStrEncodedProtocolEncoded",
       "<a style=\"background: '{{\"javascript\\\\3a alert(1337)\"}}'\">",
       "<a style=\"background: 'javascript\\\\3a alert\\28 1337\\29 '\">"},
      {"styleURLGoodProtocolPassed",
       "<a style=\"background: url('{{\"http://oreilly.com/O'Reilly Animals(1)<2>;{}.html\"}}')\">",
       "<a style=\"background: "
       "url('http://oreilly.com/O%27Reilly%20Animals%281%29%3c2%3e;%7b%7d.html')\">"},
      {"styleURLEncodedForHTMLInAttr",
       "<a style=\"background: url('{{\"/search?img=foo&size=icon\"}}')\">",
       "<a style=\"background: url('/search?img=foo&amp;size=icon')\">"},
      {"styleURLNotEncodedForHTMLInCdata",
       "<style>body { background: url('{{\"/search?img=foo&size=icon\"}}') }</style>",
       "<style>body { background: url('/search?img=foo&size=icon') }</style>"},
      {"styleURLMixedCase", "<p style=\"background: URL(#{{.H}})\">",
       "<p style=\"background: URL(#%3cHello%3e)\">"},
      {"stylePropertyPairPassed", "<a style='{{\"color: red\"}}'>", "<a style='color: red'>"},
      {"styleStrSpecialsEncoded",
       "<a style=\"font-family: '{{\"/**/'\\\";:// \\\\\"}}', &quot;{{\"/**/'\\\";:// "
       "\\\\\"}}&quot;\">",
       "<a style=\"font-family: '\\2f**\\2f\\27\\22\\3b\\3a\\2f\\2f  \\\\', "
       "&quot;\\2f**\\2f\\27\\22\\3b\\3a\\2f\\2f  \\\\&quot;\">"},
      {"HTML comment not first < in text node", "<<!-- -->!--", "&lt;!--"},
      {"HTML normalization 2", "a << b", "a &lt;&lt; b"},
      {"HTML doctype any case", "<!doCtYPE htMl>Hello, World!", "<!doCtYPE htMl>Hello, World!"},
      {"Split HTML comment",
       "<b>Hello, <!-- name of {{if .T}}city -->{{.C}}{{else}}world -->{{.W}}{{end}}</b>",
       "<b>Hello, &lt;Cincinatti&gt;</b>"},
      {"JS line comment",
       "<script>for (;;) { if (c()) break// foo not a label\n foo({{.T}});}</script>",
       "<script>for (;;) { if (c()) break\n foo( true );}</script>"},
      {"JS multiline block comment",
       "<script>for (;;) { if (c()) break/* foo not a label\n */foo({{.T}});}</script>",
       "<script>for (;;) { if (c()) break\nfoo( true );}</script>"},
      {"JS single-line block comment",
       "<script>for (;;) {\n if (c()) break/* foo a label */foo;}</script>",
       "<script>for (;;) {\n if (c()) break foo;}</script>"},
      {"JS mixed comments", "<script>var a/*b*///c\nd</script>", "<script>var a \nd</script>"},
      {"CSS comments", "<style>p// paragraph\n{border: 1px/* color */{{\"#00f\"}}}</style>",
       "<style>p\n{border: 1px #00f}</style>"},
      {"JS attr block comment", "<a onclick=\"f(&quot;&quot;); /* alert({{.H}}) */\">",
       "<a onclick=\"f(&quot;&quot;); /* alert() */\">"},
      {"CSS attr block comment", "<a style=\"/* color: {{.H}} */\">",
       "<a style=\"/* color:  */\">"},
      {"CSS attr line comment", "<a style=\"// color: {{.G}}\">", "<a style=\"// color: \">"},
      {"Comment ends flush with start",
       "<!--{{.}}--><script>/*{{.}}*///{{.}}\n</script><style>/*{{.}}*///{{.}}\n</style><a "
       "onclick='/*{{.}}*///{{.}}' style='/*{{.}}*///{{.}}'>",
       "<script> \n</script><style> \n</style><a onclick='/**///' style='/**///'>"},
      {"range in textarea", "<textarea>{{range .A}}{{.}}{{end}}</textarea>",
       "<textarea>&lt;a&gt;&lt;b&gt;</textarea>"},
      {"No comment injection", "<{{\"!--\"}}", "&lt;!--"},
      {"No RCDATA end tag injection", "<textarea><{{\"/textarea \"}}...</textarea>",
       "<textarea>&lt;/textarea ...</textarea>"},
      {"optional attrs",
       "<img class=\"{{\"iconClass\"}}\"{{if .T}} id=\"{{\"<iconId>\"}}\"{{end}} "
       "src=\"{{\"?x=><y>\"}}\">",
       "<img class=\"iconClass\" id=\"&lt;iconId&gt;\" src=\"?x=%3e%3cy%3e\">"},
      {"conditional dynamic valueless attr name 1",
       "<input{{if .T}} {{\"checked\"}}{{end}} name=n>", "<input checked name=n>"},
      {"conditional dynamic valueless attr name 2",
       "<input {{if .T}}{{\"checked\"}} {{end}}name=n>", "<input checked name=n>"},
      {"dynamic attribute name", "<img on{{\"load\"}}=\"alert({{\"loaded\"}})\">",
       "<img onload=\"alert(&#34;loaded&#34;)\">"},
      {"bad dynamic attribute name 1", "<input {{\"onchange\"}}=\"{{\"doEvil()\"}}\">",
       "<input ZgotmplZ=\"doEvil()\">"},
      {"bad dynamic attribute name 3", "<img {{\"src\"}}=\"{{\"javascript:doEvil()\"}}\">",
       "<img ZgotmplZ=\"javascript:doEvil()\">"},
      {"bad dynamic attribute name 4", "<input checked {{\"\"}}=\"Whose value am I?\">",
       "<input checked ZgotmplZ=\"Whose value am I?\">"},
      {"bad dynamic element name", "<{{\"script\"}}>{{\"doEvil()\"}}</{{\"script\"}}>",
       "&lt;script>doEvil()&lt;/script>"},
      {"unquoted nospace", "<a title={{\"a b=c\"}}>", "<a title=a&#32;b&#61;c>"},
      {"title element", "<title>{{.H}}</title>", "<title>&lt;Hello&gt;</title>"},
      {"absent values",
       "{{.Missing}}<a title=\"{{.Missing}}\" href=\"{{.Missing}}\">"
       "<script>x={{.Missing}};/{{.Missing}}/</script>",
       "<a title=\"\" href=\"\"><script>x=\"\";/(?:)/</script>"},
      {"absent attribute name", "<a {{.Missing}}>", "<a ZgotmplZ>"},
      {"nil reference in text", "{{.Z}}", "&lt;nil&gt;"},
      {"absent script value", "<script>{{.JS}}</script>", "<script>\"\"</script>"},
      {"feed declaration needs a trusted value", "<?xml version=\"1.0\"?>",
       "&lt;?xml version=\"1.0\"?>"},
  };
  // Two rows depend on how branches are joined. In the split HTML comment the comment opens before
  // the if and closes in both branches, so both end in text. In the first conditional dynamic name
  // the body ends in kAttrName and the missing else in kTag, which Join accepts only after nudging
  // both. In the row for absent values, the empty regexp again prints (?:).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(c.input), c.output);
  }
}

// Templates that must be refused. The analysis covers both branches whatever the data holds, so
// fields such as .Cond need no value.
TEST(Escape, Errors) {
  // Positions read as template, line and column, with the column counted from 0. In the first row
  // .Cond follows the five characters "{{if ", hence z:1:5; in the URL row .H is at offset 47.
  // Errors without a node to point at give just the name, as in "z: ends in a non-text context".
  const struct {
    // The first range row opens a tag in its body, so the second pass starts inside that tag and
    // meets '<' where an attribute name belongs. In the other range row the second pass reads the
    // same text as an attribute and ends inside its quoted value, while the first ended in the
    // tag, so the two passes cannot be joined.
    const char* input;
    // Needed where the called template must be defined. The recursive one adds a single quote mark
    // in script, so it starts in JavaScript code and ends inside a string; the output assumed for
    // its own call is therefore wrong and no output context can be found.
    const char* second;  // parsed into the same name space, or null
    const char* error;   // contained in the error text
  } cases[] = {
      {"{{if .Cond}}<a{{end}}", nullptr, "z:1:5: {{if}} branches end in different contexts"},
      {"<a {{if .Cond}}href='{{else}}title='{{end}}{{.X}}'>", nullptr, "z:1:8: {{if}} branches"},
      {"{{range .Items}}<a{{end}}", nullptr,
       "z:1: on range loop re-entry: \"<\" in attribute name: \"<a\""},
      {"\n{{with .X}}<a{{end}}", nullptr, "z:2:7: {{with}} branches"},
      {"\n{{range .Items}} x='<a{{end}}", nullptr,
       "z:2:8: on range loop re-entry: {{range}} branches"},
      {"<a b=1 c={{.H}}", nullptr, "z: ends in a non-text context: {stateAttr delimSpaceOrTagEnd"},
      {"<script>foo();", nullptr, "z: ends in a non-text context: {stateJS"},
      {"<a href=\"{{if .F}}/foo?a={{else}}/bar/{{end}}{{.H}}\">", nullptr,
       "z:1:47: {{.H}} appears in an ambiguous URL context"},
      {"<a onclick=\"alert('Hello \\", nullptr,
       "unfinished escape sequence in JS string: \"Hello \\\\\""},
      {"<a onclick='alert(\"Hello\\, World\\", nullptr,
       "unfinished escape sequence in JS string: \"Hello\\\\, World\\\\\""},
      {"<a onclick='alert(/x+\\", nullptr, "unfinished escape sequence in JS string: \"x+\\\\\""},
      {"<a onclick=\"/foo[\\]/", nullptr, "unfinished JS regexp charset: \"foo[\\\\]/\""},
      {"<script>{{if false}}var x = 1{{end}}/-{{\"1.5\"}}/i.test(x)</script>", nullptr,
       "'/' could start a division or regexp: \"/-\""},
      {"{{template \"foo\"}}", nullptr, "z:1:11: no such template \"foo\""},
      {"<input type=button value=onclick=>", nullptr, "z: \"=\" in unquoted attr: \"onclick=\""},
      {"<input type=button value= 1+1=2>", nullptr, "z: \"=\" in unquoted attr: \"1+1=2\""},
      {"<a class=`foo>", nullptr, "z: \"`\" in unquoted attr: \"`foo\""},
      {"<a style=font:'Arial'>", nullptr, "z: \"'\" in unquoted attr: \"font:'Arial'\""},
      {"<a=foo>", nullptr, ": expected space, attr name, or end of tag, but got \"=foo>\""},
      {"<div{{template \"y\"}}>", "{{define \"y\"}} foo<b{{end}}",
       "\"<\" in attribute name: \" foo<b\""},
      {"<script>reverseList = [{{template \"t\"}}]</script>",
       "{{define \"t\"}}{{if .Tail}}{{template \"t\" .Tail}}{{end}}{{.Head}}\",{{end}}",
       "cannot compute output context for template t$ctx_stateJS_elementScript"},
      {"<a style=\"{{\"x\"}}\\", nullptr, "ends in a non-text context"},
  };
  // Each row gets its own name space, so a failed template cannot affect the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // The name "z" is what the expected messages begin with after the "escaper:" prefix.
    Template t = Template::New("z");
    // Parsing has to succeed, otherwise the row would be testing the parser and not the escaper.
    ASSERT_FALSE(t.Parse(c.input));
    if (c.second) {
      // Must come before Execute, since calls are resolved during the analysis that Execute
      // starts.
      ASSERT_FALSE(t.NewAssociated("second").Parse(c.second));
    }
    std::string out;
    Error err = t.Execute(out, Value());
    // An assertion rather than an expectation: without an error the message checks below would
    // mean nothing.
    ASSERT_TRUE(err);
    // A substring is enough here because many messages go on with full context descriptions; the
    // next test pins one of them exactly.
    EXPECT_NE(err.message().find(c.error), std::string::npos) << err.message();
    EXPECT_TRUE(err.message().starts_with("escaper:")) << err.message();
    // The analysis precedes all printing, so not even the plain text before the faulty node may
    // appear.
    EXPECT_EQ(out, "");
    // Every later execution returns the same error.
    EXPECT_EQ(t.Execute(out, Value()).message(), err.message());
  }
  // Branches that end alike are fine.
  EXPECT_EQ(Render("{{if .T}}<a>{{else}}<b>{{end}}"), "<a>");
}

// Pins one complete message, including how contexts are spelled, and checks that callers can tell
// kinds of error apart without reading the text.
TEST(Escape, ErrorCodesAndExactText) {
  Template t = Template::New("z");
  ASSERT_FALSE(t.Parse("{{if .Cond}}<a{{end}}"));
  std::string out;
  Error err = t.Execute(out, Value());
  // The end of the if body comes first, inside a tag. The second context belongs to the missing
  // else, which hands back the starting context, plain text.
  EXPECT_EQ(err.message(),
            "escaper:z:1:5: {{if}} branches end in different contexts: {stateTag delimNone "
            "urlPartNone jsCtxRegexp attrNone elementNone <nil>}, {stateText delimNone urlPartNone "
            "jsCtxRegexp attrNone elementNone <nil>}");
  // Matches by error code: the sentinel for kBranchEnd has to match, and the one for another code
  // must not.
  EXPECT_TRUE(err.Is(EscapeErrorSentinel(EscapeErrorCode::kBranchEnd)));
  EXPECT_FALSE(err.Is(EscapeErrorSentinel(EscapeErrorCode::kBadHTML)));
}

}  // namespace
}  // namespace vorn::htmltmpl
