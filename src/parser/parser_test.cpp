/*
 * Checks how content text is split into front matter and body, how front matter decodes in TOML,
 * YAML and JSON, and what the writers put out. The split tests feed a string to ReadFrom and
 * compare exact bytes or messages, while a small failing reader supplies read errors part-way.
 * MetadataOf runs split and decode in one go. The round trip test puts InterfaceToFrontMatter in
 * front of it, so writer and reader have to agree with each other.
 */
#include "parser/parser.h"

#include <gtest/gtest.h>

#include "platform/codec/codec.h"
#include "platform/format/format.h"

namespace vorn::parser {
namespace {

// A row with err set is checked only for that message and a null page; its front, body and render
// values are not compared.
struct SplitCase {
  const char* name;
  std::string in;
  std::string front;
  std::string body;
  bool render;
  std::string err;  // when not empty, the expected error
};

TEST(ReadFromTest, Splits) {
  // Comment lines around a front matter are dropped only when enough text follows, because
  // ReadFrom looks 32 bytes ahead. This body is long enough for that look to succeed; the rows
  // named "short" show the markers staying in the body.
  const std::string long_body = "Body text that runs on for more than thirty-two bytes.";
  const SplitCase cases[] = {
      {"empty", "", "", "", false, ""},
      {"white space only", " \n\t\r\n ", "", "", false, ""},
      {"shorter than five bytes", "  Hi!", "", "Hi!", false, ""},
      {"html first", "  <p>x</p>\n+++\na = 1\n+++\n", "", "<p>x</p>\n+++\na = 1\n+++\n", false, ""},
      {"toml", "+++\ntitle = \"x\"\n+++\nBody", "+++\ntitle = \"x\"\n+++\n", "Body", true, ""},
      {"toml crlf", "+++\r\ntitle = \"x\"\r\n+++\r\nBody", "+++\r\ntitle = \"x\"\r\n+++\r\n",
       "Body", true, ""},
      {"toml closing at the end", "+++\na = 1\n+++", "+++\na = 1\n+++", "", true, ""},
      {"markdown without front matter", "# Title\n\ntext", "", "# Title\n\ntext", true, ""},
      {"leading white space", "\n\n  +++\na = 1\n+++\n\n\nBody", "+++\na = 1\n+++\n", "Body", true,
       ""},
      {"yaml blank after delimiter", "--- \ntitle: x\n---\nB", "---\ntitle: x\n---\n", "B", true,
       ""},
      {"two blanks are no delimiter line", "---  \ntitle: x\n---\nB", "", "---  \ntitle: x\n---\nB",
       true, ""},
      {"tab after delimiter", "---\t\ntitle: x\n---\n", "", "", true,
       "frontmatter delimiter must be followed by CR+LF or LF but those can't be found at "
       "filepos 3"},
      {"delimiter inside a line", "---\ntitle: a---b\n---\nB", "---\ntitle: a---b\n---\n", "B",
       true, ""},
      {"four dashes", "---\ntitle: x\n----\nB", "", "", true,
       "frontmatter delimiter must be followed by CR+LF or LF but those can't be found at "
       "filepos 16"},
      {"closing with a blank", "---\ntitle: x\n--- \nB", "---\ntitle: x\n---\n", "B", true, ""},
      {"unclosed", "+++\na = 1\n", "", "", true, "unable to read frontmatter at filepos 10: EOF"},
      {"carriage return at the end", "---\na: 1\n---\r", "", "", true,
       "unable to read frontmatter at filepos 13: EOF"},
      {"json", "{\n\"title\": \"x\"\n}\nBody", "{\n\"title\": \"x\"\n}", "Body", true, ""},
      {"json braces in a string", "{\"title\": \"{x}\"}\nBody", "{\"title\": \"{x}\"}", "Body",
       true, ""},
      {"json closing brace in a string", "{\"a\": \"}\"}", "{\"a\": \"}\"}", "", true, ""},
      {"json escaped quote and brace in a string", "{\"a\": \"\\\"}\"}\nB", "{\"a\": \"\\\"}\"}", "B", true, ""},
      {"json unbalanced", "{\"a\": 1", "", "", true,
       "unable to read frontmatter at filepos 7: EOF"},
      {"comment lines around", "<!--\n+++\na = 1\n+++\n-->\n" + long_body, "+++\na = 1\n+++\n",
       long_body, true, ""},
      {"short opening comment stays", "<!--\n+++\na = 1\n+++\n", "", "<!--\n+++\na = 1\n+++\n",
       false, ""},
      {"short closing comment stays", "<!--\n+++\ntitle = \"a long enough title\"\n+++\n-->\nB",
       "+++\ntitle = \"a long enough title\"\n+++\n", "-->\nB", true, ""},
      {"one-line comment stays", "<!-- note -->\n+++\na = 1\n+++\n" + long_body, "",
       "<!-- note -->\n+++\na = 1\n+++\n" + long_body, false, ""},
      {"byte-order mark", "\xEF\xBB\xBF+++\na = 1\n+++\n", "", "\xEF\xBB\xBF+++\na = 1\n+++\n",
       true, ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    helpers::StringReader r(c.in);
    auto [p, err] = ReadFrom(r);
    if (!c.err.empty()) {
      EXPECT_EQ(err.message(), c.err);
      EXPECT_EQ(p, nullptr);
      // The page is null in these rows, so the checks below must not be reached.
      continue;
    }
    // Ends the whole test, not just this row, because p is dereferenced next.
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(p->FrontMatter(), c.front);
    EXPECT_EQ(p->Content(), c.body);
    EXPECT_EQ(p->IsRenderable(), c.render);
  }
}

// The carriage returns stay in the kept front matter, yet the decoded title must come out as a
// plain "x" with none attached.
TEST(ReadFromTest, YAMLWithCRLF) {
  helpers::StringReader r("---\r\ntitle: x\r\n---\r\nB");
  auto [p, err] = ReadFrom(r);
  ASSERT_FALSE(err);
  EXPECT_EQ(p->FrontMatter(), "---\r\ntitle: x\r\n---\r\n");
  EXPECT_EQ(p->Content(), "B");
  auto [meta, merr] = p->Metadata();
  ASSERT_FALSE(merr) << merr.message();
  EXPECT_EQ(FormatValue(meta.AsMap().Get("title")), "x");
}

// Fails with its error once its bytes are used up.
class FailingReader final : public helpers::Reader {
 public:
  FailingReader(std::string data, Error err) : data_(std::move(data)), err_(std::move(err)) {}
  // The first call hands over what fits in buf without an error; later calls give 0 bytes and the
  // error. Data beyond the first buffer would never be delivered, so test inputs have to stay
  // small.
  Result<size_t> Read(std::span<char> buf) override {
    if (done_) return {0, err_};
    done_ = true;
    size_t n = std::min(buf.size(), data_.size());
    std::copy_n(data_.data(), n, buf.data());
    return {n, Error()};
  }

 private:
  std::string data_;
  Error err_;
  bool done_ = false;
};

// Where the failure strikes decides the message: during white space or the look ahead the reader's
// error comes back unchanged, but inside the front matter it is wrapped with the position.
TEST(ReadFromTest, ReadErrors) {
  FailingReader early("  ", Error("disk on fire"));
  EXPECT_EQ(ReadFrom(early).second.message(), "disk on fire");
  // Too short to look 32 bytes ahead: the error comes from that look.
  FailingReader short_one("+++\na = 1\n", Error("disk on fire"));
  EXPECT_EQ(ReadFrom(short_one).second.message(), "disk on fire");
  // One line of 4 bytes and ten of 6 make 64, enough to get past the look ahead, so the failure
  // falls in the search for the closing delimiter.
  std::string open_front = "+++\n";
  for (int i = 0; i < 10; ++i) open_front += "a = 1\n";
  FailingReader inside(open_front, Error("disk on fire"));
  EXPECT_EQ(ReadFrom(inside).second.message(),
            "unable to read frontmatter at filepos 64: disk on fire");
}

// Puts the type beside the text, since int64 3, int 3 and float64 3 would otherwise all compare as
// "3".
std::string Dump(const Value& v) { return TypeName(v) + " " + FormatValue(v); }

// Sets *err on both paths, to an empty error on success, so a test can reuse one Error across
// calls. A read error returns early because there is no page to ask for metadata.
Value MetadataOf(const std::string& text, Error* err) {
  helpers::StringReader r(text);
  auto [p, read_err] = ReadFrom(r);
  if (read_err) {
    *err = read_err;
    return Value();
  }
  auto [meta, meta_err] = p->Metadata();
  *err = meta_err;
  return meta;
}

TEST(MetadataTest, TypesByFormat) {
  Error err;
  Value toml = MetadataOf("+++\ntitle = \"a+++b\"\nweight = 3\n+++\nx", &err);
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(Dump(toml.AsMap().Get("title")), "string a+++b");  // only the delimiter lines go
  EXPECT_EQ(Dump(toml.AsMap().Get("weight")), "int64 3");
  Value yaml = MetadataOf("---\nweight: 3\ndate: 2015-01-02\n---\nx", &err);
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(TypeName(yaml), "map[string]interface {}");
  EXPECT_EQ(Dump(yaml.AsMap().Get("weight")), "int 3");
  EXPECT_EQ(TypeName(yaml.AsMap().Get("date")), "time.Time");
  Value json = MetadataOf("{\"weight\": 3}\nx", &err);
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(Dump(json.AsMap().Get("weight")), "float64 3");
  // Text without front matter is not a failure: the value is absent and err stays empty.
  EXPECT_TRUE(MetadataOf("no front matter here", &err).IsAbsent());
  EXPECT_FALSE(err);
}

// In the fourth case the brace inside the string does not count, so the object ends at the last
// brace and the stray x is left for the JSON decoder to refuse.
TEST(MetadataTest, SyntaxErrorsAreErrorsInEveryFormat) {
  const char* cases[] = {
      "+++\ntitle = = \"x\"\n+++\nbody",
      "---\ntitle: [unclosed\n---\nbody",
      "---\n- a list\n- not a map\n---\nbody",
      "{\"a\": \"}\" x}",
      "{\"title\": x}\nbody",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    Error err;
    MetadataOf(c, &err);
    EXPECT_TRUE(err);
  }
  // Empty text holds no JSON value, but it is a valid empty document in TOML and YAML.
  EXPECT_TRUE(HandleJSONMetaData("").second);
  EXPECT_FALSE(HandleTOMLMetaData("").second);
  EXPECT_FALSE(HandleYAMLMetaData("").second);
}

Value SampleMetadata() {
  Map params(types::MapStringAny());
  params.Set("color", Value::String("blue"));
  Map m(types::MapStringAny());
  m.Set("title", Value::String("A \"quoted\" title: yes"));
  m.Set("draft", Value::Bool(true));
  m.Set("weight", Value::Int64(7));
  m.Set("tags", Value(List(types::ListOfAny(), {Value::String("a"), Value::String("b")})));
  m.Set("params", Value(params));
  // Texts that would end a front matter or a JSON object if written bare.
  m.Set("---marker", Value::String("late"));
  // This holds two closing braces against one opening, between escaped quotes, so a scan that took
  // an escaped quote for the end of the string would miscount and cut the object in the wrong
  // place.
  m.Set("braces", Value::String("{ \"}\" }"));
  m.Set("plus", Value::String("a+++b"));
  return Value(m);
}

TEST(WritersTest, RoundTripThroughEveryFormat) {
  const Value in = SampleMetadata();
  // The comparison goes through JSON text because the number types differ by format: weight comes
  // back as int64, int or float64, and each is written as 7.
  const std::string want = EncodeJSON(in, -1).first;
  for (const char* format : {"toml", "yaml", "json"}) {
    SCOPED_TRACE(format);
    auto [text, err] = InterfaceToFrontMatter(in, FormatToLeadRune(format));
    ASSERT_FALSE(err) << err.message();
    Error meta_err;
    Value out = MetadataOf(text + "The body.\n", &meta_err);
    ASSERT_FALSE(meta_err) << meta_err.message() << "\n" << text;
    EXPECT_EQ(EncodeJSON(out, -1).first, want) << text;
    // MetadataOf discards its page, so the text is split again. For JSON the front matter stops at
    // the brace, and the newline written after it must not leak into the body.
    helpers::StringReader r(text + "The body.\n");
    EXPECT_EQ(ReadFrom(r).first->Content(), "The body.\n");
  }
}

TEST(WritersTest, Shapes) {
  Map m(types::MapStringAny());
  m.Set("title", Value::String("x"));
  Value v(m);
  // The blank line comes from two newlines: one ends the TOML text, the other starts the closing
  // "\n+++\n".
  EXPECT_EQ(InterfaceToFrontMatter(v, '+').first, "+++\ntitle = \"x\"\n\n+++\n");
  EXPECT_EQ(InterfaceToFrontMatter(v, '-').first, "---\ntitle: x\n---\n");
  EXPECT_EQ(InterfaceToFrontMatter(v, '{').first, "{\n   \"title\": \"x\"\n}\n");
  EXPECT_EQ(InterfaceToConfig(v, '+').first, "title = \"x\"\n");
  EXPECT_EQ(InterfaceToConfig(v, '-').first, "title: x\n...");
  EXPECT_EQ(InterfaceToConfig(v, '{').first, "{\n   \"title\": \"x\"\n}\n");
  EXPECT_EQ(InterfaceToFrontMatter(Value(), '+').second.message(), "input was nil");
  EXPECT_EQ(InterfaceToConfig(Value(), '-').second.message(), "input was nil");
  EXPECT_EQ(InterfaceToFrontMatter(v, 'x').second.message(), "Unsupported Format provided");
  EXPECT_EQ(InterfaceToConfig(v, 'x').second.message(), "Unsupported Format provided");
  // A bare string has no key to stand under in TOML, so an error is required, though its wording
  // is left open.
  EXPECT_TRUE(InterfaceToFrontMatter(Value::String("not a map"), '+').second);
}

// Both functions take raw names in any case, and unknown or empty names fall back to TOML rather
// than fail.
TEST(FormatNamesTest, SanitizeAndLeadRunes) {
  struct Case {
    const char* in;
    const char* format;
    char32_t lead;
  } cases[] = {
      {"yaml", "yaml", '-'}, {"YML", "yaml", '-'}, {"json", "json", '{'}, {"js", "json", '{'},
      {"toml", "toml", '+'}, {"tml", "toml", '+'}, {"xml", "toml", '+'},  {"", "toml", '+'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FormatSanitize(c.in), c.format);
    EXPECT_EQ(FormatToLeadRune(c.in), c.lead);
  }
  EXPECT_EQ(DetectFrontMatter('+')->markstart, "+++");
  EXPECT_EQ(DetectFrontMatter('-')->markend, "---");
  // The braces are part of the JSON object itself, so they must stay in the text handed to the
  // decoder.
  EXPECT_TRUE(DetectFrontMatter('{')->includeMark);
  EXPECT_FALSE(DetectFrontMatter('x').has_value());
}

}  // namespace
}  // namespace vorn::parser
