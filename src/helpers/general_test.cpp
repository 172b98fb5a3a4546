/*
 * Checks the text, version and reading helpers, mostly with tables that trace each case by its
 * input. ChunkReader and ShortWriter are test streams that force the awkward conditions: small
 * reads, a failure after some data, and writes that take less than offered. The log tests install
 * a shared buffer as the process-wide output of notewarden, log through a fresh
 * DistinctErrorLogger, detach the buffer and then count lines in it.
 */
#include "helpers/general.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "notewarden/notewarden.h"

namespace vorn::helpers {
namespace {

// Only the two exact spellings are rewritten; "baseurl" differs from "baseUrl" by case alone and
// passes through unchanged.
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

// The expected texts fit two significant digits: 0.15 keeps both decimals, while 1.25, an exact
// tie in binary, comes out as "1.2".
TEST(VersionTest, Texts) {
  EXPECT_EQ(VornVersion(), "0.15");
  EXPECT_EQ(VornReleaseVersion(), "0.15");
  EXPECT_EQ(vornVersion(0.2f, "-DEV"), "0.2-DEV");
  EXPECT_EQ(vornVersionNoSuffix(1.25f), "1.2");
}

// Case does not matter ("MD", "HTM"), but near misses do: "rest" is unknown although "rst" is
// known.
TEST(GuessTypeTest, Table) {
  struct Case {
    const char* ext;
    const char* kind;
  } cases[] = {
      {"md", "markdown"},    {"MD", "markdown"},       {"markdown", "markdown"},
      {"mdown", "markdown"}, {"asciidoc", "asciidoc"}, {"adoc", "asciidoc"},
      {"ad", "asciidoc"},    {"rst", "rst"},           {"rest", "unknown"},
      {"tessel", "tessel"},  {"html", "html"},         {"HTM", "html"},
      {"", "unknown"},       {"txt", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    EXPECT_EQ(GuessType(c.ext), c.kind);
  }
}

TEST(TextHelpersTest, FirstUpperUniqueLowerMembership) {
  EXPECT_EQ(FirstUpper(""), "");
  // The first character is a whole code point, here two bytes long, not the first byte.
  EXPECT_EQ(FirstUpper("émile"), "Émile");
  EXPECT_EQ(FirstUpper("abc"), "Abc");
  // The literal is split because "a" and "b" are hex digits and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(FirstUpper("\xff"
                       "ab"),
            "\xEF\xBF\xBD"
            "ab");  // invalid first byte: U+FFFD
  // The first occurrence of each string keeps its place; later duplicates go.
  EXPECT_EQ(UniqueStrings({"b", "a", "b", "c"}), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(SliceToLower({"ÀB", "c"}), (std::vector<std::string>{"àb", "c"}));
  EXPECT_TRUE(SliceToLower({}).empty());
  EXPECT_TRUE(InStringArray({"a", "B"}, "B"));
  EXPECT_FALSE(InStringArray({"a", "B"}, "b"));
}

// Hands out its text in pieces of a fixed size, then fails or ends.
class ChunkReader final : public Reader {
 public:
  ChunkReader(std::string data, size_t chunk, Error end = ErrEOF())
      : data_(std::move(data)), chunk_(chunk), end_(end) {}
  Result<size_t> Read(std::span<char> buf) override {
    // The end or failure comes with a count of 0, in a read of its own after the last bytes.
    if (pos_ >= data_.size()) return {0, end_};
    // The smallest of the room, the piece size and the remainder. Given enough room, 100000 bytes
    // in pieces of 777 make 128 full reads and one of 544.
    size_t n = std::min({buf.size(), chunk_, data_.size() - pos_});
    std::copy_n(data_.data() + pos_, n, buf.data());
    pos_ += n;
    return {n, Error()};
  }

 private:
  std::string data_;
  size_t chunk_;
  Error end_;
  size_t pos_ = 0;
};

TEST(ReaderTest, ToBytesAndString) {
  EXPECT_EQ(ReaderToBytes(nullptr), "");
  std::string big(100000, 'x');
  ChunkReader r(big, 777);
  EXPECT_EQ(ReaderToBytes(&r), big);
  ChunkReader failing("partial", 3, Error("disk gone"));
  // The error itself is not reported; the text read before it is returned.
  EXPECT_EQ(ReaderToString(&failing), "partial");
}

// A writer that takes at most max bytes of each write.
class ShortWriter final : public Writer {
 public:
  explicit ShortWriter(size_t max) : max_(max) {}
  Result<size_t> Write(std::string_view bytes) override {
    // A short write shows only in the returned count, with no error set, so Copy has to compare
    // the count with what it offered.
    const size_t n = std::min(bytes.size(), max_);
    got.append(bytes.substr(0, n));
    ++writes;
    return {n, Error()};
  }
  std::string got;
  int writes = 0;

 private:
  size_t max_;
};

TEST(ReaderTest, ViewReaderCopiesTheRestInOneWrite) {
  ViewReader r("0123456789");
  char head[4];
  // Takes "0123", so that Copy must start from the reader's position and not from the beginning of
  // the text.
  ASSERT_EQ(r.Read(head).first, 4u);
  ShortWriter all(100);
  auto [n, err] = Copy(all, r);
  EXPECT_FALSE(err);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(all.got, "456789");
  EXPECT_EQ(all.writes, 1);
  EXPECT_EQ(Copy(all, r).first, 0);  // nothing left

  ViewReader again("0123456789");
  ShortWriter short_writer(3);
  EXPECT_TRUE(Copy(short_writer, again).second);  // a short write is an error
  EXPECT_EQ(short_writer.got, "012");
}

TEST(ReaderTest, Contains) {
  struct Case {
    const char* name;
    std::string data;
    // Upper limit for one read; small values make a match fall across several reads.
    size_t chunk;
    std::string sub;
    bool want;
  } cases[] = {
      {"empty sequence", "abc", 10, "", false},
      {"at start", "abcdef", 100, "abc", true},
      {"absent", "abcdef", 100, "xyz", false},
      {"straddles two reads", "aaaaaabcaaaaaaaaa", 1, "bc", true},
      {"straddles the border of the halves", std::string(6, 'a') + "xyz" + std::string(20, 'a'), 2,
       "xyz", true},
      {"late in a long input", std::string(10000, 'a') + "needle", 333, "needle", true},
      {"shorter than the sequence", "ab", 10, "abc", false},
      {"zero bytes are not a match", std::string("ab"), 10, std::string(2, '\0'), false},
      // A short last read leaves the end of the window as the read before
      // filled it: "aaaa|cdex", then "cdex|q" with "dex" of the earlier
      // read behind the "q". "qd" is not in the input.
      {"stale bytes after a short last read", "aaaacdexq", 100, "qd", false},
      {"match into a short last read", "aaaacdexq", 100, "xq", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case, since reading uses it up.
    ChunkReader r(c.data, c.chunk);
    EXPECT_EQ(ReaderContains(&r, c.sub), c.want);
  }
  EXPECT_FALSE(ReaderContains(nullptr, "a"));
  // One byte a read: "bc" is complete after the third read, and the error would come only with the
  // fourth.
  ChunkReader failing("abc", 1, Error("broken"));
  EXPECT_TRUE(ReaderContains(&failing, "bc"));  // found before the failure
}

TEST(DistinctErrorLogTest, LogsEachMessageOnce) {
  auto out = std::make_shared<notewarden::BufferWriter>();
  notewarden::SetOutHandle(out);
  DistinctErrorLogger log;
  log.Printf("failed %s", "x");
  log.Printf("failed %s", "x");
  // Same format, other argument: messages are told apart by their formatted text, so this one is
  // logged too.
  log.Printf("failed %s", "y");
  // Detaches the buffer from the process-wide output; the local pointer still holds it for the
  // checks below.
  notewarden::SetOutHandle(nullptr);
  std::string text = out->str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_NE(text.find("ERROR: "), std::string::npos);
  EXPECT_NE(text.find("failed x\n"), std::string::npos);
  EXPECT_NE(text.find("failed y\n"), std::string::npos);
}

TEST(DistinctErrorLogTest, ConcurrentTasksLogOnce) {
  auto out = std::make_shared<notewarden::BufferWriter>();
  notewarden::SetOutHandle(out);
  DistinctErrorLogger log;
  std::vector<std::thread> tasks;
  for (int t = 0; t < 8; ++t) {
    tasks.emplace_back([&log] {
      // 8 threads with 200 calls each make 1600 calls, but i % 3 gives only three different texts,
      // hence three lines.
      for (int i = 0; i < 200; ++i) log.Printf("same message %d", i % 3);
    });
  }
  // All threads must be done before the buffer is read and the logger goes out of scope.
  for (std::thread& t : tasks) t.join();
  notewarden::SetOutHandle(nullptr);
  std::string text = out->str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

TEST(FindAvailablePortTest, GivesAPort) {
  auto [addr, err] = FindAvailablePort();
  // Stops here on failure, since the address is checked only for a successful call.
  ASSERT_FALSE(err) << err.message();
  EXPECT_GT(addr.port, 0);
  EXPECT_NE(addr.String().find(":" + std::to_string(addr.port)), std::string::npos);
}

}  // namespace
}  // namespace vorn::helpers
