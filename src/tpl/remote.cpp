// getJSON and getCSV: fetching (cache, download, local file), the per-address
// locks and the retries.
#include "tpl/remote.h"

#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "helpers/digest.h"
#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/codec/codec.h"
#include "platform/path/path.h"
#include "platform/url/url.h"
#include "tpl/csv.h"
#include "tpl/http_client.h"
#include "vornfs/vornfs.h"

namespace vorn::tpl {

namespace {

// Atomic because the pause can be changed while other threads read it.
std::atomic<int64_t> res_sleep_ms{2000};

// The table of per-address locks. Entries are never removed.
struct RemoteLock {
  std::shared_mutex mu;
  // std::less<> lets find take a string_view without building a string. Each mutex has its own
  // allocation, so a pointer to it stays good while the map grows.
  std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> m;
};

RemoteLock& remoteURLLock() {
  static RemoteLock* lock = new RemoteLock;  // lives for the process
  return *lock;
}

Result<std::string> ReadWhole(pelago::File& f) {
  std::string out;
  char buf[32 * 1024];
  while (true) {
    auto [n, err] = f.Read(std::span<char>(buf, sizeof buf));
    // Added before the error is looked at, since the last bytes may arrive together with the
    // end-of-file error.
    out.append(buf, n);
    if (err) {
      if (err.Is(ErrorCode::kEof)) return {std::move(out), Error()};
      return {std::move(out), err};
    }
    // A read of nothing without an error also ends the loop, which could otherwise run forever.
    if (n == 0) return {std::move(out), Error()};
  }
}

Result<std::string> ReadFileFrom(std::string_view path, pelago::Fs& fs) {
  auto [f, err] = fs.Open(path);
  if (err) return {"", err};
  auto result = ReadWhole(*f);
  f->Close();
  return result;
}

// Parts that aren't strings are skipped: "a", 5, "b" gives "ab".
std::string JoinParts(std::span<const Value> parts) {
  std::string out;
  for (const Value& p : parts) {
    if (p.kind() == Kind::kString) out += p.AsString();
  }
  return out;
}

void RetryStep(int attempt, const std::string& url) {
  std::chrono::milliseconds pause = RetryPause();
  notewarden::ERROR.Printf(
      "Retry #%d for %s and sleeping for %s", attempt, url,
      Duration(std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count()));
  std::this_thread::sleep_for(pause);
  // Without this the next attempt would read the same bad content back from the cache. It comes
  // after the pause, and its result is ignored because there may be no cache file to delete.
  resDeleteCache(url, *vornfs::SourceFs());
}

}  // namespace

Result<std::string> SitePath(std::string_view p) {
  // Tested before Clean, which would fold "a/../b" into "b" and hide the marker. The test is on
  // the text alone, so a name like "a..b" is refused too.
  if (p.find("..") != std::string_view::npos) {
    return {"", Error("Path " + std::string(p) + " contains parent directory marker")};
  }
  std::string cleaned = path::Clean(p);
  std::string wd = ombri::GetString("WorkingDir");
  if (wd.empty()) return {cleaned, Error()};
  return {path::Join(wd, cleaned), Error()};
}

std::chrono::milliseconds RetryPause() { return std::chrono::milliseconds(res_sleep_ms.load()); }

// Returns the pause that was in force, so the caller can put it back.
std::chrono::milliseconds SetRetryPauseForTesting(std::chrono::milliseconds pause) {
  return std::chrono::milliseconds(res_sleep_ms.exchange(pause.count()));
}

// The table's lock is held only to find or add the entry. Waiting for the address happens after it
// is released, otherwise one slow download would block every other address. The pointer stays
// valid because entries are never removed.
void URLLock(std::string_view url) {
  RemoteLock& t = remoteURLLock();
  std::mutex* mu;
  {
    std::unique_lock lock(t.mu);
    auto it = t.m.find(url);
    if (it == t.m.end()) it = t.m.emplace(std::string(url), std::make_unique<std::mutex>()).first;
    mu = it->second.get();
  }
  mu->lock();
}

// A shared lock is enough, as the table isn't changed. It must be called by the thread that called
// URLLock with the same address; an address not in the table is ignored.
void URLUnlock(std::string_view url) {
  RemoteLock& t = remoteURLLock();
  std::shared_lock lock(t.mu);
  auto it = t.m.find(url);
  if (it != t.m.end()) it->second->unlock();
}

std::string getCacheFileID(std::string_view id) {
  std::string name = url::QueryEscape(id);
  if (name.size() > kMaxCacheName) {
    // 41 leaves room for the dash and 40 hex digits of SHA-1, so the name is cut to kMaxCacheName.
    // The digest is of the whole address, so long addresses with the same beginning get different
    // names.
    name = name.substr(0, kMaxCacheName - 41) + "-" + helpers::Sha1String(id);
  }
  // No separator is put between the two, so CacheDir has to end in one.
  return ombri::GetString("CacheDir") + name;
}

Result<std::string> resGetCache(std::string_view id, pelago::Fs& fs, bool ignore_cache) {
  // An ignored cache and a missing file both give an empty text without an error, which callers
  // take as "not cached".
  if (ignore_cache) return {"", Error()};
  std::string path = getCacheFileID(id);
  auto [exists, err] = helpers::Exists(path, fs);
  if (err) return {"", err};
  if (!exists) return {"", Error()};
  return ReadFileFrom(path, fs);
}

Error resWriteCache(std::string_view id, std::string_view content, pelago::Fs& fs) {
  std::string path = getCacheFileID(id);
  // Written under a name of its own and renamed into place, so a task that
  // reads the cache without the address's lock sees the whole file or none.
  static std::atomic<uint64_t> serial{0};
  // The process id and a running number keep two processes or two threads from writing to the same
  // partial file.
  std::string part = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  auto [f, err] = fs.Create(part);
  if (err) return Error("Error: " + err.message() + ". Failed to create file: " + path);
  auto [n, werr] = f->Write(content);
  Error cerr = f->Close();
  // Empty content ends here as well, so an empty cache file, which would read as a miss, is never
  // left behind.
  if (n == 0) {
    fs.Remove(part);
    return Error("No bytes written to file: " + path);
  }
  // A failed close counts as a failed write, since data may reach the disk only then. The write's
  // own error goes first.
  if (!werr) werr = cerr;
  if (werr) {
    fs.Remove(part);
    return Error("Error: " + werr.message() + ". Failed to write to file: " + path);
  }
  if (Error rerr = fs.Rename(part, path); rerr) {
    fs.Remove(part);
    return Error("Error: " + rerr.message() + ". Failed to create file: " + path);
  }
  return Error();
}

Error resDeleteCache(std::string_view id, pelago::Fs& fs) {
  // Only ever the one cache file of an address: the name of an empty
  // address is the cache folder itself, which other addresses need.
  if (id.empty()) return Error("An empty address has no cache file", ErrorCode::kInvalid);
  const std::string path = getCacheFileID(id);
  auto [info, err] = fs.Stat(path);
  if (err) return err;
  if (info.IsDir()) {
    return Error("Cache file " + path + " is a folder; not removing it", ErrorCode::kIsDir);
  }
  return fs.Remove(path);
}

Result<std::string> resGetRemote(std::string_view url, pelago::Fs& fs, const HttpGetter& get) {
  bool ignore = ombri::GetBool("IgnoreCache");
  {
    // A first look without the lock, so cached addresses don't wait for each other. With
    // IgnoreCache set, both looks come back empty and the download always runs.
    auto [c, err] = resGetCache(url, fs, ignore);
    if (err) return {"", err};
    if (!c.empty()) return {std::move(c), Error()};
  }
  URLLock(url);
  // Releases the address on every return below, including the errors.
  struct Unlock {
    std::string_view u;
    ~Unlock() { URLUnlock(u); }
  } unlock{url};
  // Another task may have downloaded it while this one waited.
  {
    auto [c, err] = resGetCache(url, fs, ignore);
    if (err) return {"", err};
    if (!c.empty()) return {std::move(c), Error()};
  }
  notewarden::INFO.Printf("Downloading: %s ...", std::string(url));
  auto [body, err] = get(url);
  if (err) return {"", err};
  // A body that can't be cached is given up, even though it was downloaded. This includes an empty
  // body, which resWriteCache refuses.
  if (Error werr = resWriteCache(url, body, fs); werr) return {"", werr};
  notewarden::INFO.Printf("... and cached to: %s", getCacheFileID(url));
  return {std::move(body), Error()};
}

Result<std::string> resGetLocal(std::string_view url, pelago::Fs& fs) {
  auto [path, perr] = SitePath(url);
  if (perr) return {"", perr};
  auto [exists, err] = helpers::Exists(path, fs);
  // A missing file gives an empty text and no error; err is set only when the check itself failed.
  if (!exists) return {"", err};
  return ReadFileFrom(path, fs);
}

Result<std::string> resGetResource(std::string_view url) {
  if (url.empty()) return {"", Error()};
  // Anything with "://" in it is downloaded, and the rest is taken as a path under the working
  // folder.
  if (url.find("://") != std::string_view::npos) {
    return resGetRemote(url, *vornfs::SourceFs(), HttpGet);
  }
  return resGetLocal(url, *vornfs::SourceFs());
}

Result<std::vector<std::vector<std::string>>> parseCSV(std::string_view content,
                                                       std::string_view sep) {
  // Counts bytes, so a single character that takes several bytes in UTF-8 is refused too.
  if (sep.size() != 1) {
    return {{}, Error("Incorrect length of csv separator: " + std::string(sep))};
  }
  return ReadCSV(content, sep[0]);
}

constexpr std::string_view kEmptyAddress = "the address is empty; give the URL or the file to read";

Value GetJSON(std::span<const Value> url_parts) {
  std::string url = JoinParts(url_parts);
  if (url.empty()) {
    notewarden::ERROR.Printf("Failed to get json resource: %s", kEmptyAddress);
    return Value();
  }
  // Counting from 0 up to and including kResRetries gives kResRetries + 1 attempts.
  for (int i = 0; i <= kResRetries; ++i) {
    auto [c, err] = resGetResource(url);
    if (err) {
      notewarden::ERROR.Printf("Failed to get json resource %s with error message %s", url, err);
      // A failed fetch ends at once; only content that doesn't decode is dropped from the cache
      // and fetched again.
      return Value();
    }
    auto [v, perr] = DecodeJSON(c);
    if (!perr) return v;
    notewarden::ERROR.Printf("Cannot read json from resource %s with error message %s", url, perr);
    RetryStep(i, url);
  }
  return Value();
}

Value GetCSV(std::string_view sep, std::span<const Value> url_parts) {
  std::string url = JoinParts(url_parts);
  if (url.empty()) {
    notewarden::ERROR.Printf("Failed to read csv resource: %s", kEmptyAddress);
    return Value();
  }
  for (int i = 0; i <= kResRetries; ++i) {
    auto [c, err] = resGetResource(url);
    // Catches content that isn't CSV at all, such as an error page, and also the empty text of a
    // missing local file. An empty separator is found in any text and is refused later by
    // parseCSV.
    if (!err && c.find(sep) == std::string::npos) {
      err = Error("Cannot find separator " + std::string(sep) + " in CSV.");
    }
    if (err) {
      notewarden::ERROR.Printf("Failed to read csv resource %s with error message %s", url, err);
      // Unlike GetJSON, a failed fetch is retried here as well.
      RetryStep(i, url);
      continue;
    }
    auto [records, perr] = parseCSV(c, sep);
    if (perr) {
      notewarden::ERROR.Printf("Failed to parse csv file %s with error message %s", url, perr);
      RetryStep(i, url);
      continue;
    }
    List out(types::ListOf(types::ListOfString()));
    out.reserve(records.size());
    for (auto& rec : records) {
      List row(types::ListOfString());
      row.reserve(rec.size());
      // Moves each field out of records, which isn't used afterwards.
      for (auto& field : rec) row.push_back(Value::String(std::move(field)));
      out.push_back(Value(row));
    }
    return Value(out);
  }
  // Reached when every attempt failed. The template gets an invalid Value, not an empty list.
  return Value();
}

}  // namespace vorn::tpl
