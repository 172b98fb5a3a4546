/*
 * Checks the escapers and the helpers around them against tables of inputs and exact expected
 * outputs. The text escapers share one signature, so a single loop drives them through a helper
 * that returns what was appended to an empty string; script values take Value arguments and have a
 * helper of their own. Further tests cover tag stripping, the decoding of entities and CSS
 * escapes, and the content type found for an attribute name. The last test feeds markup to
 * ContextAfterText step by step and compares the printed form of the context it ends in.
 */
#include "platform/htmltemplate/escapers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::string_view_literals;

#include "platform/htmltemplate/transition.h"
#include "platform/value/record.h"

namespace vorn::htmltmpl {
namespace {

using TextEscaper = void (*)(std::string_view, ContentType, std::string&);

// Starts from an empty string because the escapers append, so the result is exactly what one call
// adds. Within this unnamed namespace the function hides the enum Esc of the header, so a test
// that needs the enum has to qualify it. The type defaults to plain, the kind that gets no trust.
std::string Esc(TextEscaper f, std::string_view s, ContentType t = ContentType::kPlain) {
  std::string out;
  f(s, t, out);
  return out;
}

// Most escapers appear with plain text and again with a trusted type, since the type changes the
// path taken. For example, the trusted HTML <i>x&amp;"</i> in an attribute first loses its tags,
// leaving x&amp;", and then has its quote replaced while the existing entity stays, giving
// x&amp;&#34;.
TEST(Escapers, Texts) {
  const struct {
    // Shown by SCOPED_TRACE when a case fails, so it should stay unique within the table.
    const char* name;
    TextEscaper f;
    // A view rather than a C string, so the literals with the sv suffix can carry a zero byte; a
    // plain literal would be measured up to that byte and the case would lose its point.
    std::string_view in;
    ContentType type;
    // The exact output, down to the spacing. In the css case a space follows an escape when the
    // next character could be read as another hex digit: ( before 1 gives \28 and a space, while ;
    // before x gives \3b with none. In the URL normalizing case a percent sign followed by two hex
    // digits is kept, and %2% has none such, so it turns into %252%25.
    std::string_view out;
  } cases[] = {
      {"html", EscapeHTML, "<a href=\"x\">&'+\x00"sv, ContentType::kPlain,
       "&lt;a href=&#34;x&#34;&gt;&amp;&#39;&#43;\xEF\xBF\xBD"},
      {"html trusted", EscapeHTML, "<b>&amp;</b>", ContentType::kHTML, "<b>&amp;</b>"},
      {"rcdata trusted", EscapeRCDATA, "<b>&amp;</b>", ContentType::kHTML,
       "&lt;b&gt;&amp;&lt;/b&gt;"},
      {"attr", EscapeAttr, "a\"b&c", ContentType::kPlain, "a&#34;b&amp;c"},
      {"attr trusted html", EscapeAttr, "<i>x&amp;\"</i>", ContentType::kHTML, "x&amp;&#34;"},
      {"nospace", EscapeNoSpace, "a b\tc=`d\x00"sv, ContentType::kPlain,
       "a&#32;b&#9;c&#61;&#96;d&#xfffd;"},
      {"nospace noncharacters", EscapeNoSpace, "\xEF\xB7\x90x\xFF", ContentType::kPlain,
       "&#xfdd0;x&#xfffd;"},
      {"html keeps bad bytes", EscapeHTML, "a\xFF", ContentType::kPlain, "a\xFF"},
      {"js string", EscapeJSStr, "\r\n\u2028\u2029\\'\"</script>&+\t\v", ContentType::kPlain,
       "\\r\\n\\u2028\\u2029\\\\\\x27\\x22\\x3c\\/script\\x3e\\x26\\x2b\\t\\x0b"},
      {"js string trusted", EscapeJSStr, "a\\nb'", ContentType::kJSStr, "a\\nb\\x27"},
      {"js regexp", EscapeJSRegexp, "foo+bar.*$[x]", ContentType::kPlain,
       "foo\\x2bbar\\.\\*\\$\\[x\\]"},
      {"js regexp empty", EscapeJSRegexp, "", ContentType::kPlain, "(?:)"},
      {"css", EscapeCSS, "(1)a\tb;x", ContentType::kPlain, "\\28 1\\29 a\\9 b\\3bx"},
      {"css backslash", EscapeCSS, "\\a", ContentType::kPlain, "\\\\a"},
      {"css value", FilterCSSValue, "10px", ContentType::kPlain, "10px"},
      {"css value color", FilterCSSValue, "#8ff", ContentType::kPlain, "#8ff"},
      {"css value comment start", FilterCSSValue, "<!--", ContentType::kPlain, "ZgotmplZ"},
      {"css value escaped comment", FilterCSSValue, "\\3c\\21--", ContentType::kPlain, "ZgotmplZ"},
      {"css value expression", FilterCSSValue, "eXpression", ContentType::kPlain, "ZgotmplZ"},
      {"css value moz binding", FilterCSSValue, "\\2d moz-binding", ContentType::kPlain,
       "ZgotmplZ"},
      {"css value url", FilterCSSValue, "url(x)", ContentType::kPlain, "ZgotmplZ"},
      {"css value decoded", FilterCSSValue, "\\72 ed", ContentType::kPlain, "red"},
      {"css value trusted", FilterCSSValue, "url(x)", ContentType::kCSS, "url(x)"},
      {"url filter", FilterURL, "javascript:alert(1)", ContentType::kPlain, "#ZgotmplZ"},
      {"url filter case", FilterURL, "HTTP://x", ContentType::kPlain, "HTTP://x"},
      {"url filter mailto", FilterURL, "mailto:a@b", ContentType::kPlain, "mailto:a@b"},
      {"url filter trusted", FilterURL, "javascript:x", ContentType::kURL, "javascript:x"},
      {"url filter path", FilterURL, "/a:b", ContentType::kPlain, "/a:b"},
      {"url normalize", NormalizeURL, "http://example.com:80/foo/bar?q=foo%20&bar=x+y#frag",
       ContentType::kPlain, "http://example.com:80/foo/bar?q=foo%20&bar=x+y#frag"},
      {"url normalize escapes", NormalizeURL, " %7c%7C%2%%z", ContentType::kPlain,
       "%20%7c%7C%252%25%25z"},
      {"url normalize non-ASCII", NormalizeURL, "/foo|bar/%5c\u1234", ContentType::kPlain,
       "/foo%7cbar/%5c%e1%88%b4"},
      {"url escape", EscapeURL, "http://example.com:80/foo/bar?q=foo%20&bar=x+y#frag",
       ContentType::kPlain,
       "http%3a%2f%2fexample.com%3a80%2ffoo%2fbar%3fq%3dfoo%2520%26bar%3dx%2by%23frag"},
      {"url escape trusted", EscapeURL, "a b?c", ContentType::kURL, "a%20b?c"},
      {"attribute name", FilterHTMLName, "Title", ContentType::kPlain, "title"},
      {"attribute name empty", FilterHTMLName, "", ContentType::kPlain, "ZgotmplZ"},
      {"attribute name script", FilterHTMLName, "onclick", ContentType::kPlain, "ZgotmplZ"},
      {"attribute name url", FilterHTMLName, "href", ContentType::kPlain, "ZgotmplZ"},
      {"attribute name unsafe", FilterHTMLName, "type", ContentType::kPlain, "ZgotmplZ"},
      {"attribute name punctuation", FilterHTMLName, "a-b", ContentType::kPlain, "ZgotmplZ"},
      {"attribute name trusted", FilterHTMLName, "dir=\"ltr\"", ContentType::kHTMLAttr,
       "dir=\"ltr\""},
  };
  // The expectations do not abort, so one run reports each failing row instead of stopping at the
  // first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Esc(c.f, c.in, c.type), c.out);
  }
}

// Covers what is text and what is not. A lone < or the <3 in a sentence opens no tag, so such
// input comes back unchanged. Script content and comments vanish, while textarea content is kept.
// Removing a comment joins nothing: the space on either side of it survives, which is why "Foo
// Baz" has two. In title="1>2" the > lies inside the quotes and must not end the tag.
TEST(Escapers, StripTags) {
  const struct {
    // Also serves as the trace label of the case, since the inputs describe themselves.
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"Hello, World!", "Hello, World!"},
      {"foo&amp;bar", "foo&amp;bar"},
      {"Hello <a href=\"www.example.com/\">World</a>!", "Hello World!"},
      {"Foo <textarea>Bar</textarea> Baz", "Foo Bar Baz"},
      {"Foo <!-- Bar --> Baz", "Foo  Baz"},
      {"<", "<"},
      {"foo < bar", "foo < bar"},
      {"Foo<script type=\"text/javascript\">alert(1337)</script>Bar", "FooBar"},
      {"Foo<div title=\"1>2\">Bar", "FooBar"},
      {"I <3 Ponies!", "I <3 Ponies!"},
      {"<script>foo()</script>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StripTags(c.in), c.out);
  }
}

// A small record for the JSON cases. The default member values are what a fresh object prints, so
// the expected {"X":1,"Y":2} depends on them.
struct Point : Object {
  int X = 1;
  int Y = 2;
  // The type is built on the first call and the same pointer is returned afterwards. The field
  // names given to the builder are the keys expected in the JSON, in the order they were added.
  static const Type* RecordType() {
    static const Type* t =
        RecordBuilder<Point>("htmltmpl.Point").Field("X", &Point::X).Field("Y", &Point::Y).Build();
    return t;
  }
};

// Passes a span of one that borrows v for the length of the call. One argument keeps its own type,
// so an int becomes a script number; with several arguments the result would be quoted text
// instead.
std::string JSVal(const Value& v) {
  std::string out;
  EscapeJSValue(std::span<const Value>(&v, 1), out);
  return out;
}

// Numbers and null are expected with a space on each side, so they cannot run together with a word
// of the surrounding script; quoted text, lists and records have delimiters of their own and get
// none. Trusted script goes out verbatim, and a trusted script string is quoted without escaping
// its \x27 again. The bytes 1, 2, 3 come out as base64: their 24 bits split into 0, 16, 8 and 3,
// which is AQID.
TEST(Escapers, ScriptValues) {
  const struct {
    const char* name;
    Value in;
    // A value that has no JSON form yields its error inside a script comment followed by null, so
    // the script around it still parses. The record cases expect the same text for a record and
    // for a reference to it.
    const char* out;
  } cases[] = {
      {"int", Value::Int(42), " 42 "},
      {"negative", Value::Int64(-42), " -42 "},
      {"unsigned", Value::Uint64(uint64_t{1} << 53), " 9007199254740992 "},
      {"float", Value::Float64(0.5), " 0.5 "},
      {"float32", Value::Float32(1.0f / 256), " 0.00390625 "},
      {"negative zero", Value::Float64(std::copysign(0.0, -1)), " -0 "},
      {"exponent", Value::Float64(1e6), " 1e+06 "},
      {"empty text", Value::String(""), "\"\""},
      {"text", Value::String("foo"), "\"foo\""},
      {"line ends", Value::String("\r\n\u2028\u2029"), "\"\\r\\n\\u2028\\u2029\""},
      {"controls", Value::String("\t\x0b"), "\"\\t\\u000b\""},
      {"html specials", Value::String("</script><!--&"),
       "\"\\u003c/script\\u003e\\u003c!--\\u0026\""},
      {"bad byte", Value::String("a\xFF"), "\"a\\ufffd\""},
      {"astral", Value::String("\U0001D11E"), "\"\U0001D11E\""},
      {"record", RecordVal(MakeRef<Point>()), "{\"X\":1,\"Y\":2}"},
      {"record reference", RecordPtr(MakeRef<Point>()), "{\"X\":1,\"Y\":2}"},
      {"empty list", Value(List(types::ListOfAny())), "[]"},
      {"list", Value(List(types::ListOfAny(), {Value::Int(42), Value::String("foo"), Value()})),
       "[42,\"foo\",null]"},
      {"nil list", Value::Nil(types::ListOfString()), " null "},
      {"bytes", Value(List(types::Bytes(), {Value::Uint8(1), Value::Uint8(2), Value::Uint8(3)})),
       "\"AQID\""},
      {"nil reference", Value::Nil(types::PointerTo(types::Int())), " null "},
      {"trusted script", Value::OfString(types::JS(), "x + y"), "x + y"},
      {"trusted script string", Value::OfString(types::JSStr(), "a\\x27"), "\"a\\x27\""},
      {"text form", Value::Duration(Duration(1500000000)), "\"1.5s\""},
      {"not a number", Value::Float64(std::nan("")), " /* json: unsupported value: NaN */null "},
      {"function", MakeFunc("f", [] { return 1; }),
       " /* json: unsupported type: func() int */null "},
      {"reference to text", Value::PointerTo(Value::String("x")), "\"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JSVal(c.in), c.out);
  }
  // The keys are set as b, then a, yet the expected text lists a first: the output must not depend
  // on the order of insertion. The value < also shows that text nested in a map is escaped like
  // text at the top.
  Map m(types::MapStringAny());
  m.Set("b", Value::Int(2));
  m.Set("a", Value::String("<"));
  EXPECT_EQ(JSVal(Value(m)), "{\"a\":\"\\u003c\",\"b\":2}");
  // Integer keys are refused rather than turned into text, so the whole map becomes null behind
  // the error comment.
  Map bad(types::MapOf(types::Int(), types::Int()));
  bad.Set(Value::Int(1), Value::Int(1));
  EXPECT_EQ(JSVal(Value(bad)), " /* json: unsupported type: map[int]int */null ");
  // Several arguments are printed first; none gives the empty text.
  const Value two[] = {Value::Int(1), Value::Int(2)};
  // Joined by printing, 1 and 2 become the text 1 2, which is then quoted as a script string.
  std::string out;
  EscapeJSValue(two, out);
  EXPECT_EQ(out, "\"1 2\"");
  // The escaper appends, so without this the next result would still begin with the previous "1
  // 2".
  out.clear();
  // The braces make an empty span. The result is a quoted empty string and not nothing, so the
  // script keeps a valid expression at this place.
  EscapeJSValue({}, out);
  EXPECT_EQ(out, "\"\"");
}

TEST(Escapers, Decoding) {
  // The named, decimal and hexadecimal forms of the double quote must all decode to the same
  // character.
  EXPECT_EQ(UnescapeHTML("a&quot;b&#34;c&#x22;d&amp;&lt;&gt;&apos;"), "a\"b\"c\"d&<>'");
  // Some old entity names work without their semicolon, so &ampx gives &x and &notit; is read as
  // the not sign followed by it;. One name can stand for two code points, as &NotEqualTilde; does.
  // Number 128 maps to the euro sign as HTML prescribes, number 0 to the replacement character,
  // and an unknown name stays as written.
  EXPECT_EQ(UnescapeHTML("&ampx &notit; &NotEqualTilde; &#128; &#0; &bogus;"),
            "&x \xC2\xACit; \xE2\x89\x82\xCC\xB8 \xE2\x82\xAC \xEF\xBF\xBD &bogus;");
  // A numeric reference without digits, or a bare ampersand, is left as it is.
  EXPECT_EQ(UnescapeHTML("&#;&#x;&"), "&#;&#x;&");
  // The space ends the escape and is swallowed with it. Without that space, \AB would be read as
  // one character with the code AB.
  EXPECT_EQ(DecodeCSS("\\A B"), "\nB");
  // Here the escapes end without a space: the backslash stops 3c, and the hyphen, not being a hex
  // digit, stops 21.
  EXPECT_EQ(DecodeCSS("\\3c\\21--"), "<!--");
  // An escaped backslash or quote stands for itself, and a lone backslash at the end of the input
  // is dropped.
  EXPECT_EQ(DecodeCSS("\\\\\\\"x\\"), "\\\"x");
  // Six digits would give 110000 hex, beyond the last code point 10FFFF, so the sixth is not
  // taken: the result is U+11000 followed by a literal 0 and the space. The expected literal is
  // split in two because C++ would otherwise read that 0 as part of the \x80 escape.
  EXPECT_EQ(DecodeCSS("\\110000 "),
            "\xF0\x91\x80\x80"
            "0 ");
}

// Names match in either case, and a data- or namespace prefix does not hide the name behind it:
// svg:style is still CSS and data-onfoo still script. An unknown name that hints at a URL, such as
// data-iconUri, counts as one. The name xmlns counts alone or before a colon, so xmlnsxyz is
// plain. FilterHTMLName refuses each name whose type is not plain, so a change here also changes
// which names it lets through.
TEST(Escapers, AttrTypes) {
  const struct {
    const char* name;
    ContentType type;
  } cases[] = {
      {"href", ContentType::kURL},         {"HREF", ContentType::kURL},
      {"style", ContentType::kCSS},        {"onclick", ContentType::kJS},
      {"srcdoc", ContentType::kHTML},      {"type", ContentType::kUnsafe},
      {"title", ContentType::kPlain},      {"data-url", ContentType::kURL},
      {"data-iconUri", ContentType::kURL}, {"xlink:href", ContentType::kURL},
      {"xmlns", ContentType::kURL},        {"xmlns:foo", ContentType::kURL},
      {"xmlnsxyz", ContentType::kPlain},   {"g:value", ContentType::kUnsafe},
      {"g:url", ContentType::kURL},        {"svg:style", ContentType::kCSS},
      {"data-onfoo", ContentType::kJS},    {"foo", ContentType::kPlain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AttrType(c.name), c.type);
  }
}

// The context after a whole text, walked step by step.
std::string After(std::string_view s) {
  // A default context is plain HTML text, the state in which a template starts.
  Context c;
  // Stops at an error because the rest of the text has no meaningful context after one.
  while (!s.empty() && c.state != State::kError) {
    auto [c1, n] = ContextAfterText(c, s);
    // A step may change the state without consuming a byte, so zero bytes alone is no reason to
    // stop. Zero bytes with the same state would repeat forever, hence the break.
    if (n == 0 && c1.state == c.state) break;
    c = c1;
    // Dropping just the n bytes consumed lets the next step begin where the state changed.
    s.remove_prefix(n);
  }
  return c.String();
}

// The jsCtx part tells how the next slash in a script would be read: after foo it divides, after
// return it starts a regexp. Entities count as what they decode to, so &quot; in an event handler
// opens a script string. A closing script tag ends the element even inside a string, which is why
// the document.write case ends in plain text, and <!--> leaves the comment open because its dashes
// cannot serve both ends.
TEST(Transitions, ContextAfterText) {
  // The printed form of a default context, expected wherever the text ends outside tags and
  // special elements.
  const char* kZero = "{stateText delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}";
  const struct {
    const char* text;
    // Comparing the printed form checks the fields together, so a change to Context::String or to
    // a state's name has to be carried over to this table.
    const char* context;
  } cases[] = {
      {"", kZero},
      {"I <3 Ponies!", kZero},
      {"<a", "{stateTag delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a>", kZero},
      {"<a href", "{stateAttrName delimNone urlPartNone jsCtxRegexp attrURL elementNone <nil>}"},
      {"<a on", "{stateAttrName delimNone urlPartNone jsCtxRegexp attrScript elementNone <nil>}"},
      {"<a href ", "{stateAfterName delimNone urlPartNone jsCtxRegexp attrURL elementNone <nil>}"},
      {"<a style  =  ",
       "{stateBeforeValue delimNone urlPartNone jsCtxRegexp attrStyle elementNone <nil>}"},
      {"<a href=x",
       "{stateURL delimSpaceOrTagEnd urlPartPreQuery jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a href=x ", "{stateTag delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a href ='",
       "{stateURL delimSingleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a HREF='http:",
       "{stateURL delimSingleQuote urlPartPreQuery jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a href=\"&quot;",
       "{stateURL delimDoubleQuote urlPartPreQuery jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a title=\"",
       "{stateAttr delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<img alt=\"1>\"",
       "{stateTag delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a onclick=\"//foo",
       "{stateJSLineCmt delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a onclick='//\u2028",
       "{stateJS delimSingleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a onclick=\"/*/",
       "{stateJSBlockCmt delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a onkeypress=\"&quot;",
       "{stateJSDqStr delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a onclick='&quot;foo&quot;",
       "{stateJS delimSingleQuote urlPartNone jsCtxDivOp attrNone elementNone <nil>}"},
      {"<a onclick=&#39;foo",
       "{stateJSSqStr delimSpaceOrTagEnd urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a onclick=\"/",
       "{stateJSRegexp delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<script>/foo/ /=",
       "{stateJS delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<a onclick=\"1 /*c*/ /foo",
       "{stateJS delimDoubleQuote urlPartNone jsCtxDivOp attrNone elementNone <nil>}"},
      {"<a onclick=\"/foo[/]",
       "{stateJSRegexp delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<script>x++ /", "{stateJS delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>return /",
       "{stateJSRegexp delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>42. /", "{stateJS delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<a style=\"//</script>",
       "{stateCSSLineCmt delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a style=\"background: '/foo?img=",
       "{stateCSSSqStr delimDoubleQuote urlPartQueryOrFrag jsCtxRegexp attrNone elementNone "
       "<nil>}"},
      {"<a style=\"background: url(&#x22;/",
       "{stateCSSDqURL delimDoubleQuote urlPartPreQuery jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a style=\"background: url( ",
       "{stateCSSURL delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a style=\"background: url(x)",
       "{stateCSS delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a style=\"background: url(/a\\\\b)",
       "{stateCSS delimDoubleQuote urlPartPreQuery jsCtxRegexp attrNone elementNone <nil>}"},
      {"<a style=\"background: myurl(x",
       "{stateCSS delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<!-->", "{stateHTMLCmt delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<!-- foo -->", kZero},
      {"<script src=\"foo.js\" ",
       "{stateTag delimNone urlPartNone jsCtxRegexp attrNone elementScript <nil>}"},
      {"<script>foo", "{stateJS delimNone urlPartNone jsCtxDivOp attrNone elementScript <nil>}"},
      {"<script>foo</script>", kZero},
      {"<script>document.write(\"<script>alert(1)</script>\");", kZero},
      {"<SCRIPT>foo", "{stateJS delimNone urlPartNone jsCtxDivOp attrNone elementScript <nil>}"},
      {"<textarea>value</TEXTAREA>", kZero},
      {"<textarea name=html><b",
       "{stateRCDATA delimNone urlPartNone jsCtxRegexp attrNone elementTextarea <nil>}"},
      {"<title>value",
       "{stateRCDATA delimNone urlPartNone jsCtxRegexp attrNone elementTitle <nil>}"},
      {"<style>value", "{stateCSS delimNone urlPartNone jsCtxRegexp attrNone elementStyle <nil>}"},
      {"<svg:font-face", "{stateTag delimNone urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
      {"<svg:a svg:onclick=\"",
       "{stateJS delimDoubleQuote urlPartNone jsCtxRegexp attrNone elementNone <nil>}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(After(c.text), c.context);
  }
}

}  // namespace
}  // namespace vorn::htmltmpl
