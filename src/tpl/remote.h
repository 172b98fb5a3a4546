// Remote data for templates: getJSON and getCSV read a JSON document or a
// CSV table from an http or https address or from a file inside the site
// folder, readDir lists a folder inside the site folder.
//
// Answers of addresses are cached as files in the setting CacheDir (through
// the SourceFs handle), one file per address, so rebuilds do not download
// again; IgnoreCache forces a new download. Only successful answers (status
// 2xx) are cached. Content that cannot be parsed is retried once after a
// pause, with its cache file deleted first.
//
// The template functions never fail the template: they log at ERROR and
// give an absent value. Any number of render tasks may call them at once;
// downloads of one address are serialised by a lock per address, so a new
// address is downloaded once however many tasks ask for it together.
#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pelago/fs.h"
#include "platform/error/error.h"
#include "platform/value/value.h"

namespace vorn::tpl {

// getJSON: the parts joined into one address; the parsed document (maps
// from text, lists, float64 numbers, texts, booleans), or absent.
Value GetJSON(std::span<const Value> url_parts);
// getCSV: a [][]string of the records, or absent.
Value GetCSV(std::string_view sep, std::span<const Value> url_parts);
// readDir: the folder's entries sorted by name, as records with the
// methods Name, Size, Mode, ModTime and IsDir; absent on failure.
Value ReadDir(std::string_view path);

// ---- The steps, for tests and for the other functions of the package ----

// The pause before a retry (2 seconds), and the number of retries (1).
std::chrono::milliseconds RetryPause();
inline constexpr int kResRetries = 1;
// Tests shorten the pause; the previous one is returned.
std::chrono::milliseconds SetRetryPauseForTesting(std::chrono::milliseconds pause);

// Addresses whose query-escaped form is longer than this are cached under
// a shortened name that ends in the SHA-1 digest of the address, so every
// cache file name fits the file system's limit on name length.
inline constexpr size_t kMaxCacheName = 200;

// The cache file of an address: CacheDir followed by the query-escaped
// address (or its shortened form).
std::string getCacheFileID(std::string_view id);

Result<std::string> resGetCache(std::string_view id, pelago::Fs& fs, bool ignore_cache);
Error resWriteCache(std::string_view id, std::string_view content, pelago::Fs& fs);
// Removes the cache file of one address; never the cache folder (an empty
// address, or a folder at the file's name, is refused).
Error resDeleteCache(std::string_view id, pelago::Fs& fs);

using HttpGetter = std::function<Result<std::string>(std::string_view url)>;
Result<std::string> resGetRemote(std::string_view url, pelago::Fs& fs, const HttpGetter& get);
// A file below WorkingDir: a path holding ".." is refused, and a leading
// "/" does not leave the folder.
Result<std::string> resGetLocal(std::string_view url, pelago::Fs& fs);
// Remote when the address holds "://", else local; an empty address gives
// nothing and no error.
Result<std::string> resGetResource(std::string_view url);

// The path of a file or folder inside the site folder: a path holding ".."
// is refused ("Path P contains parent directory marker"); the rest is
// cleaned and joined below WorkingDir.
Result<std::string> SitePath(std::string_view p);

// Records of CSV text; sep must be exactly one byte.
Result<std::vector<std::vector<std::string>>> parseCSV(std::string_view content,
                                                       std::string_view sep);

// The address's own lock, made on first use and kept for the process.
void URLLock(std::string_view url);
void URLUnlock(std::string_view url);

}  // namespace vorn::tpl
