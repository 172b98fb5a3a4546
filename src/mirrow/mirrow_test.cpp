/*
 * Runs Syncer over small trees in memory, and at the end over real files. Build writes a tree
 * described by a map and Snapshot reads one back in the same form, so a test can compare a whole
 * destination in one expression. Fixture puts a forwarding layer between the syncer and both
 * stores; it counts operations by name, which shows that nothing was rewritten, and can make a
 * chosen one fail. Trees are built and checked straight on the stores, so the counts hold the
 * syncer's work alone.
 */
#include "mirrow/mirrow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "pelago/fs_testing.h"
#include "pelago/mem_map_fs.h"
#include "pelago/os_fs.h"

namespace vorn::mirrow {
namespace {

using pelago::Fs;
using pelago::MemMapFs;
using pelago::testing::ForwardingFs;
using pelago::testing::ReadFile;
using pelago::testing::WriteFile;

const Time kOld = Time::Unix(1000000000, 0);
const Time kNew = Time::Unix(1500000000, 0);

// Files by name; a name ending in "/" is a folder.
using Tree = std::map<std::string, std::string>;

// Works through the map in name order, so "css/" is made before "css/site.css". The root itself
// gets no time; a test that needs one there sets it. A failed ASSERT in here ends Build but not
// the calling test.
void Build(Fs& fs, const std::string& root, const Tree& tree, Time t = kNew) {
  ASSERT_FALSE(fs.MkdirAll(root, 0755));
  for (const auto& [name, content] : tree) {
    const bool dir = name.back() == '/';
    const std::string p = root + "/" + (dir ? name.substr(0, name.size() - 1) : name);
    if (dir) {
      ASSERT_FALSE(fs.MkdirAll(p, 0755));
    } else {
      ASSERT_FALSE(WriteFile(fs, p, content));
      // Set explicitly, so that the expected bits do not depend on what the file system gives a
      // new file.
      ASSERT_FALSE(fs.Chmod(p, 0644));
    }
    ASSERT_FALSE(fs.Chtimes(p, t, t));
  }
}

// The files below root with their contents, folders ending in "/".
Tree Snapshot(Fs& fs, const std::string& root, const std::string& rel = "") {
  Tree out;
  auto [list, err] = pelago::ReadDir(rel.empty() ? root : root + "/" + rel, fs);
  EXPECT_FALSE(err) << err.message();
  for (const auto& info : list) {
    const std::string name = rel.empty() ? info.Name() : rel + "/" + info.Name();
    if (info.IsDir()) {
      out[name + "/"] = "";
      // The recursion passes the path below root along, so the keys come back complete, such as
      // "img/icons/a.png", and can be merged as they are.
      Tree below = Snapshot(fs, root, name);
      out.insert(below.begin(), below.end());
    } else {
      out[name] = ReadFile(fs, root + "/" + name).first;
    }
  }
  return out;
}

struct Fixture {
  std::shared_ptr<MemMapFs> src_mem = std::make_shared<MemMapFs>();
  std::shared_ptr<MemMapFs> dst_mem = std::make_shared<MemMapFs>();
  std::shared_ptr<ForwardingFs> src = std::make_shared<ForwardingFs>(src_mem);
  std::shared_ptr<ForwardingFs> dst = std::make_shared<ForwardingFs>(dst_mem);
  // The values follow the order of Syncer's fields: Delete, NoTimes, source, destination. Moving a
  // field there changes what they mean here.
  Syncer syncer{false, false, src, dst};
};

// Four files and three folders; the 3000-byte file takes several rounds of the 1000-byte
// comparison.
const Tree kSite = {
    {"css/", ""},
    {"css/site.css", "body{}"},
    {"img/", ""},
    {"img/logo.svg", "<svg/>"},
    {"index.txt", "i"},
    {"img/icons/", ""},
    {"img/icons/a.png", std::string(3000, 'p')},
};

TEST(Mirrow, CopiesIntoAnEmptyDestinationThenRewritesNothing) {
  Fixture f;
  Build(*f.src_mem, "/static", kSite);
  ASSERT_FALSE(f.syncer.Sync("/public", "/static"));
  EXPECT_EQ(Snapshot(*f.dst_mem, "/public"), kSite);
  EXPECT_EQ(f.dst->Count("create"), 4);
  auto [info, err] = f.dst_mem->Stat("/public/img/logo.svg");
  EXPECT_EQ(info.Mode(), 0644u);
  EXPECT_TRUE(info.ModTime().Equal(kNew));
  // The folder's time is copied after its files are in place, so adding them has not moved it.
  EXPECT_TRUE(f.dst_mem->Stat("/public/img").first.ModTime().Equal(kNew));

  f.dst->ResetCounts();
  ASSERT_FALSE(f.syncer.Sync("/public", "/static"));
  EXPECT_EQ(f.dst->Count("create"), 0);
  EXPECT_EQ(f.dst->Count("chmod"), 0);
  EXPECT_EQ(f.dst->Count("chtimes"), 0);
  EXPECT_EQ(f.dst->Count("remove") + f.dst->Count("removeall"), 0);
}

TEST(Mirrow, SameBytesOtherTimeIsNotRewritten) {
  for (bool no_times : {false, true}) {
    SCOPED_TRACE(no_times ? "NoTimes" : "times");
    Fixture f;
    f.syncer.NoTimes = no_times;
    Build(*f.src_mem, "/s", {{"f", "same"}}, kNew);
    Build(*f.dst_mem, "/d", {{"f", "same"}}, kOld);
    // These bits differ from the source's 0644, so the mode has to be corrected even when NoTimes
    // leaves the time alone.
    ASSERT_FALSE(f.dst_mem->Chmod("/d/f", 0600));
    ASSERT_FALSE(f.syncer.Sync("/d", "/s"));
    EXPECT_EQ(f.dst->Count("create"), 0);
    auto [info, err] = f.dst_mem->Stat("/d/f");
    EXPECT_EQ(info.Mode() & pelago::kModePerm, 0644u);
    EXPECT_TRUE(info.ModTime().Equal(no_times ? kOld : kNew));
  }
}

TEST(Mirrow, ChangedFilesAreRewritten) {
  struct {
    const char* name;
    std::string src, dst;
  } cases[] = {
      {"one_byte_differs", "abcd", "abXd"},
      {"size_differs", "abcd", "abc"},
      {"differs_in_a_later_chunk", std::string(2500, 'x') + "1", std::string(2500, 'x') + "2"},
      {"empty_destination", "abc", ""},
  };
  // In the 2501-byte pair the first two chunks of 1000 agree, and the difference is the last byte
  // of the third, which is 501 bytes long.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    Build(*f.src_mem, "/s", {{"f", c.src}});
    Build(*f.dst_mem, "/d", {{"f", c.dst}});
    ASSERT_FALSE(f.syncer.Sync("/d", "/s"));
    EXPECT_EQ(f.dst->Count("create", "/d/f"), 1);
    EXPECT_EQ(ReadFile(*f.dst_mem, "/d/f").first, c.src);
  }
}

TEST(Mirrow, AFileOverAFolderAtTheTop) {
  {
    Fixture f;
    Build(*f.src_mem, "/s", {{"page", "file"}});
    Build(*f.dst_mem, "/d", {{"page/", ""}, {"page/keep", "k"}});
    Error err = f.syncer.Sync("/d/page", "/s/page");
    EXPECT_TRUE(err.Is(ErrFileOverDir()));
    EXPECT_EQ(err.message(), "mirrow: trying to overwrite a non-empty directory with a file");
    // Sync refuses before the walk begins, so even the attribute step does not run.
    EXPECT_EQ(f.dst->Count("create") + f.dst->Count("removeall") + f.dst->Count("chmod"), 0);
    EXPECT_EQ(ReadFile(*f.dst_mem, "/d/page/keep").first, "k");
  }
  {
    Fixture f;
    Build(*f.src_mem, "/s", {{"page", "file"}});
    Build(*f.dst_mem, "/d", {{"page/", ""}});
    // An empty folder passes checkDir; syncEntry then removes it and copies the file into its
    // place.
    ASSERT_FALSE(f.syncer.Sync("/d/page", "/s/page"));
    EXPECT_FALSE(f.dst_mem->Stat("/d/page").first.IsDir());
    EXPECT_EQ(ReadFile(*f.dst_mem, "/d/page").first, "file");
  }
}

TEST(Mirrow, BelowTheTopAFileReplacesAFolderWithEverythingInIt) {
  Fixture f;
  Build(*f.src_mem, "/s", {{"page", "file"}});
  Build(*f.dst_mem, "/d", {{"page/", ""}, {"page/x", "x"}, {"page/sub/", ""}, {"page/sub/y", "y"}});
  // The top pair is a folder onto a folder, so checkDir does not object, and the conflict below is
  // settled by removing "page" whole.
  ASSERT_FALSE(f.syncer.Sync("/d", "/s"));
  EXPECT_EQ(Snapshot(*f.dst_mem, "/d"), (Tree{{"page", "file"}}));
  // Asked for directly, since a listing of "/d" would not show a file left behind below a folder
  // that is gone.
  EXPECT_TRUE(f.dst_mem->Stat("/d/page/sub/y").second.IsNotExist());
}

TEST(Mirrow, AFolderReplacesAFile) {
  Fixture f;
  Build(*f.src_mem, "/s", {{"css/", ""}, {"css/a.css", "a"}}, kOld);
  // Differs from the 0755 the syncer makes folders with, so finding 0750 later proves that
  // syncstats ran.
  ASSERT_FALSE(f.src_mem->Chmod("/s/css", 0750));
  Build(*f.dst_mem, "/d", {{"css", "was a file"}});
  ASSERT_FALSE(f.syncer.Sync("/d", "/s"));
  EXPECT_EQ(Snapshot(*f.dst_mem, "/d"), (Tree{{"css/", ""}, {"css/a.css", "a"}}));
  EXPECT_EQ(f.dst->Count("mkdirall", "/d/css"), 1);
  auto [info, err] = f.dst_mem->Stat("/d/css");
  EXPECT_EQ(info.Mode() & pelago::kModePerm, 0750u);
  EXPECT_TRUE(info.ModTime().Equal(kOld));
}

TEST(Mirrow, ExtrasStayUnlessDeleteIsSet) {
  const Tree dst_tree = {{"a", "a"}, {"extra", "e"}, {"old/", ""}, {"old/x", "x"}};
  for (bool del : {false, true}) {
    SCOPED_TRACE(del ? "Delete" : "keep");
    Fixture f;
    f.syncer.Delete = del;
    Build(*f.src_mem, "/s", {{"a", "a"}});
    Build(*f.dst_mem, "/d", dst_tree);
    ASSERT_FALSE(f.syncer.Sync("/d", "/s"));
    // With Delete, "extra" goes and so does "old/" with the file in it; "a" is in the source and
    // stays.
    EXPECT_EQ(Snapshot(*f.dst_mem, "/d"), (del ? Tree{{"a", "a"}} : dst_tree));
  }
}

TEST(Mirrow, AMissingSourceGivesItsStatError) {
  Fixture f;
  Error err = f.syncer.Sync("/d", "/nope");
  EXPECT_TRUE(err.IsNotExist());
  // The message names stat because Sync looks at the source before it touches the destination.
  EXPECT_EQ(err.message(), "stat /nope: file does not exist");
  EXPECT_EQ(f.dst->Count("mkdirall") + f.dst->Count("create"), 0);
}

// The entries of a folder are synced in name order, so a failure at b
// leaves a done and c untouched; the folders being walked still get their
// attributes.
TEST(Mirrow, TheFirstFailureEndsTheWalk) {
  Fixture f;
  Build(*f.src_mem, "/s", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  // Build gives the root no time of its own, so set a known one for syncstats to carry over to
  // "/d".
  ASSERT_FALSE(f.src_mem->Chtimes("/s", kNew, kNew));
  const Error boom("disk full");
  f.dst->fail = [&](std::string_view op, std::string_view name) {
    return op == "create" && name == "/d/b" ? boom : Error();
  };
  Error err = f.syncer.Sync("/d", "/s");
  EXPECT_EQ(err.message(), "disk full");
  EXPECT_EQ(ReadFile(*f.dst_mem, "/d/a").first, "1");
  EXPECT_TRUE(f.dst_mem->Stat("/d/c").second.IsNotExist());
  EXPECT_EQ(f.dst->Count("create", "/d/c"), 0);
  // The failure travels up through the sync of "/d", whose attribute step still runs once.
  EXPECT_EQ(f.dst->Count("chtimes", "/d"), 1);
}

TEST(Mirrow, AnAttributeFailureReplacesTheEarlierOne) {
  Fixture f;
  Build(*f.src_mem, "/s", {{"b", "2"}});
  // 0700 against the 0755 of a newly made folder makes the Chmod on "/d" necessary; with equal
  // bits syncstats would skip it and the create error would remain.
  ASSERT_FALSE(f.src_mem->Chmod("/s", 0700));
  f.dst->fail = [](std::string_view op, std::string_view name) {
    if (op == "create" && name == "/d/b") return Error("create failed");
    if (op == "chmod" && name == "/d") return Error("chmod failed");
    return Error();
  };
  EXPECT_EQ(f.syncer.Sync("/d", "/s").message(), "chmod failed");
}

TEST(Mirrow, SyncToPutsEachSourceUnderItsLastElement) {
  Fixture f;
  Build(*f.src_mem, "/a", {{"x", "1"}});
  Build(*f.src_mem, "/b/c", {{"y", "2"}});
  ASSERT_FALSE(f.syncer.SyncTo("/out", {"/a", "/b/c"}));
  EXPECT_EQ(Snapshot(*f.dst_mem, "/out"),
            (Tree{{"a/", ""}, {"a/x", "1"}, {"c/", ""}, {"c/y", "2"}}));
  EXPECT_TRUE(f.syncer.SyncTo("/out", {"/missing", "/a"}).IsNotExist());
}

// The in-memory file system keeps names as written: "/s/d/" is an entry of
// its own, listed in "/s/d" with the empty name. Such names would lead the
// walk back into the same folder; they are passed over.
TEST(Mirrow, ListingNamesThatLeadBackAreSkipped) {
  Fixture f;
  Build(*f.src_mem, "/s", {{"d/", ""}, {"d/f", "x"}});
  ASSERT_FALSE(WriteFile(*f.src_mem, "/s/d/", "odd"));
  ASSERT_FALSE(f.syncer.Sync("/d", "/s"));
  EXPECT_EQ(Snapshot(*f.dst_mem, "/d"), (Tree{{"d/", ""}, {"d/f", "x"}}));
}

TEST(Mirrow, WithoutFileSystemsItFails) {
  Syncer s;
  // Both pointers are null, so the error has to come before the first use of either.
  EXPECT_TRUE(s.Sync("/d", "/s"));
}

// On disk: permission bits and times reach the copies, and a second sync
// writes nothing.
TEST(Mirrow, OnTheOperatingSystem) {
  pelago::testing::TempDir tmp;
  auto os = std::make_shared<pelago::OsFs>();
  auto dst = std::make_shared<ForwardingFs>(os);
  Syncer syncer{false, false, os, dst};
  const std::string src_root = tmp.path() + "/static";
  const std::string dst_root = tmp.path() + "/public";
  Build(*os, src_root, {{"js/", ""}, {"js/app.js", "let x = 1;"}, {"robots.txt", "ok"}}, kOld);
  ASSERT_FALSE(os->Chmod(src_root + "/robots.txt", 0600));
  ASSERT_FALSE(os->Chmod(src_root + "/js", 0711));
  // Set again because writing app.js into the folder moved the time Build had given it.
  ASSERT_FALSE(os->Chtimes(src_root + "/js", kOld, kOld));
  ASSERT_FALSE(syncer.Sync(dst_root, src_root));
  EXPECT_EQ(Snapshot(*os, dst_root),
            (Tree{{"js/", ""}, {"js/app.js", "let x = 1;"}, {"robots.txt", "ok"}}));
  auto [robots, err] = os->Stat(dst_root + "/robots.txt");
  EXPECT_EQ(robots.Mode() & pelago::kModePerm, 0600u);
  EXPECT_TRUE(robots.ModTime().Equal(kOld));
  auto [js, jerr] = os->Stat(dst_root + "/js");
  EXPECT_EQ(js.Mode() & pelago::kModePerm, 0711u);
  EXPECT_TRUE(js.ModTime().Equal(kOld));

  dst->ResetCounts();
  ASSERT_FALSE(syncer.Sync(dst_root, src_root));
  EXPECT_EQ(dst->Count("create") + dst->Count("chmod") + dst->Count("chtimes"), 0);

  // A change of the same size is found by the bytes, not the time.
  ASSERT_FALSE(WriteFile(*os, src_root + "/js/app.js", "let x = 2;"));
  // "let x = 1;" and "let x = 2;" have the same length, and the time is put back too, so neither
  // size nor time shows the change.
  ASSERT_FALSE(os->Chtimes(src_root + "/js/app.js", kOld, kOld));
  ASSERT_FALSE(syncer.Sync(dst_root, src_root));
  EXPECT_EQ(dst->Count("create"), 1);
  EXPECT_EQ(ReadFile(*os, dst_root + "/js/app.js").first, "let x = 2;");

  // A trailing slash does not hide the last element.
  ASSERT_FALSE(syncer.SyncTo(tmp.path() + "/out", {src_root + "/"}));
  EXPECT_EQ(ReadFile(*os, tmp.path() + "/out/static/robots.txt").first, "ok");
}

}  // namespace
}  // namespace vorn::mirrow
