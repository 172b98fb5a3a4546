// The development server command: configures the local base URL and the
// in-memory destination, builds, watches and serves.
#include "commands/server.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "commands/commands.h"
#include "commands/config_startup.h"
#include "helpers/general.h"
#include "helpers/path.h"
#include "platform/path/path.h"
#include "livereload/livereload.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "pelago/http_fs.h"
#include "pelago/mem_map_fs.h"
#include "platform/exit/exit.h"
#include "platform/url/url.h"
#include "vornfs/vornfs.h"
#include "webserver/file_server.h"
#include "webserver/webserver.h"

namespace vorn::commands {

// Bound to the port flag, but server() overwrites it when that port is taken, so fixURL and the
// later steps see the port really used.
int64_t serverPort = 1313;
std::string serverInterface = "127.0.0.1";
// Also switched on by server() when the watch setting is true, even if the flag was turned off.
bool serverWatch = true;
bool serverAppend = true;
bool disableLiveReload = false;
// A given Destination turns this on as well.
bool renderToDisk = false;

namespace {

using notewarden::ERROR;
using notewarden::FEEDBACK;

// A folder as the file server sees it through filesOnlyFs: no entries, so a
// folder without an index page lists nothing.
class noDirFile : public pelago::File {
 public:
  // Takes over the wrapped file. Reading, seeking and Stat go through to it, writing and
  // truncating fail with a permission error.
  explicit noDirFile(pelago::FilePtr f) : f_(std::move(f)) {}
  Error Close() override { return f_->Close(); }
  std::string Name() const override { return f_->Name(); }
  Result<size_t> Read(std::span<char> buf) override { return f_->Read(buf); }
  Result<size_t> ReadAt(std::span<char> buf, int64_t offset) override {
    return f_->ReadAt(buf, offset);
  }
  // An empty list without an error, so a folder looks empty instead of failing to open.
  Result<std::vector<pelago::FileInfo>> Readdir(int) override { return {{}, Error()}; }
  Result<std::vector<std::string>> Readdirnames(int) override { return {{}, Error()}; }
  Result<int64_t> Seek(int64_t offset, int whence) override { return f_->Seek(offset, whence); }
  Result<pelago::FileInfo> Stat() override { return f_->Stat(); }
  Error Sync() override { return f_->Sync(); }
  Error Truncate(int64_t) override { return Error("read-only file", ErrorCode::kPermission); }
  Result<size_t> Write(std::string_view) override {
    return {0, Error("read-only file", ErrorCode::kPermission)};
  }
  Result<size_t> WriteAt(std::string_view, int64_t) override {
    return {0, Error("read-only file", ErrorCode::kPermission)};
  }
  Result<size_t> WriteString(std::string_view) override {
    return {0, Error("read-only file", ErrorCode::kPermission)};
  }

 private:
  pelago::FilePtr f_;
};

// The listing-free view handed to the file server.
struct filesOnlyFs {
  pelago::httpDir fs;

  Result<pelago::FilePtr> Open(std::string_view name) {
    auto [f, err] = fs.Open(name);
    if (err) return {nullptr, err};
    return {std::make_unique<noDirFile>(std::move(f)), Error()};
  }
};

// substr stops at the end of s, so a string shorter than the prefix simply doesn't match.
bool hasPrefix(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Loops for the life of the process and writes one tab-separated line per sample, so it needs a
// thread of its own.
void sampleMemory(FILE* f, int64_t interval_ms) {
  // A steady clock keeps the elapsed times growing evenly even if the system time is changed.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const struct mallinfo2 mi = mallinfo2();
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    // glibc's figures: obtained from the system (the main arena and mapped
    // blocks), in use, held free; it does not count what it gave back, so
    // HeapReleased is the releasable top of the heap.
    const unsigned long long sys = mi.arena + mi.hblkhd;
    // Mapped blocks lie outside uordblks, so they are added here as they are to sys. With arena
    // 1000, mapped 500, in use 600 and free 400, sys is 1500, alloc 1100 and idle 400.
    const unsigned long long alloc = mi.uordblks + mi.hblkhd;
    const unsigned long long idle = mi.fordblks;
    const unsigned long long released = mi.keepcost;
    // Nanoseconds divided by a million give whole milliseconds, so 2500000 is logged as 2.
    std::fprintf(f, "%lld\t%llu\t%llu\t%llu\t%llu\n", static_cast<long long>(elapsed / 1000000),
                 sys, alloc, idle, released);
    std::fflush(f);
    // With an interval of zero or less there is no pause between samples.
    if (interval_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  }
}

// The live-reload endpoints answer while the hub runs and live reload is on.
void registerLiveReload(webserver::Router& router) {
  // Read once and captured by both handlers, so changing the setting later has no effect on them.
  // Whether the hub is running is asked anew on each request.
  const bool disabled = ombri::GetBool("DisableLiveReload");
  router.Handle("/livereload.js", [disabled](const webserver::Request& r, webserver::Response& w) {
    if (disabled || !livereload::Running()) return webserver::NotFound(w);
    livereload::ServeJS(r, w);
  });
  router.HandleWebSocket("/livereload", [disabled](std::shared_ptr<webserver::WebSocket> ws) {
    if (disabled || !livereload::Running()) return ws->Close();
    livereload::Handler(std::move(ws));
  });
}

// The order matters: the port is settled before fixURL puts it into the base URL, the settings and
// the destination are in place before the build, and serve comes last because it holds the thread
// while the server runs.
void server(tresk::Command*, const tresk::Args&) {
  InitializeConfig();

  // Copied only when the flag was given, otherwise its default of false would overwrite a value
  // from the configuration.
  if (serverCmd()->Flags()->Changed("disableLiveReload")) {
    ombri::Set("DisableLiveReload", Value::Bool(disableLiveReload));
  }
  if (serverWatch) ombri::Set("Watch", Value::Bool(true));
  if (ombri::GetBool("watch")) {
    serverWatch = true;
    watchConfig();
  }

  // A busy port is not fatal: another one is looked for, and the command ends only if none is
  // found.
  if (Error err = webserver::ProbePort(serverInterface, static_cast<int>(serverPort)); err) {
    ERROR.Println("port", serverPort, "already in use, attempting to use an available port");
    auto [addr, ferr] = helpers::FindAvailablePort();
    if (ferr) {
      ERROR.Println("Unable to find alternative port to use");
      ERROR.Fatalln(ferr);
    }
    serverPort = addr.port;
  }
  ombri::Set("port", Value::Int(serverPort));

  auto [base_url, uerr] = fixURL(BaseURL);
  if (uerr) ERROR.Fatalln(uerr);
  ombri::Set("BaseURL", Value::String(base_url));

  if (Error err = memStats(); err) ERROR.Println("memstats error:", err);

  if (!Destination.empty()) renderToDisk = true;
  // The memory file system must be installed before the build writes its output. "/" is its root,
  // the same folder that serve opens later.
  if (!renderToDisk) {
    vornfs::SetDestinationFS(std::make_shared<pelago::MemMapFs>());
    ombri::Set("PublishDir", Value::String("/"));
  }

  build(serverWatch);

  if (serverWatch) {
    // The working folder as an absolute path: a relative --source is kept
    // as given in the settings, and joining it to itself would name a
    // folder that does not exist.
    const std::string working_dir = ombri::GetString("WorkingDir");
    // If the absolute path can't be had, AbsPathify supplies the base folder instead.
    auto [abs_dir, abs_err] = path::Abs(working_dir);
    const std::string base_dir = abs_err ? helpers::AbsPathify(working_dir) : abs_dir;
    std::vector<std::string> rel;
    for (const std::string& raw_dir : getDirList()) {
      auto [dir, dir_err] = path::Abs(raw_dir);
      // Both sides are made absolute first so they can be compared. A folder with no relative path
      // to the base is left out of the message below; rel is used for nothing else.
      auto [r, err] = helpers::GetRelativePath(dir_err ? raw_dir : dir, base_dir);
      if (!err) rel.push_back(r);
    }
    std::string joined;
    for (const std::string& root : helpers::UniqueStrings(helpers::ExtractRootPaths(rel))) {
      if (!joined.empty()) joined += ",";
      joined += root;
    }
    // With base folder /site and roots content and static this prints /site/{content,static}.
    FEEDBACK.Printf("Watching for changes in %s/{%s}\n", base_dir, joined);
    // A watcher that fails to start is reported, and the site is still served.
    if (Error err = NewWatcher(static_cast<int>(serverPort)); err) {
      std::cout << err.message() << std::endl;
    }
  }

  serve(static_cast<int>(serverPort));
}

}  // namespace

Result<std::string> fixURL(std::string_view base_url_flag) {
  std::string base_url(base_url_flag);
  bool use_local = false;
  if (base_url.empty()) {
    base_url = ombri::GetString("BaseURL");
    // Only a base URL from the settings has its host replaced by localhost; a host given by flag
    // is kept.
    use_local = true;
  }
  if (!hasPrefix(base_url, "http://") && !hasPrefix(base_url, "https://")) {
    base_url.insert(0, "http://");
  }
  if (!base_url.ends_with("/")) base_url += "/";

  auto [u, err] = url::Parse(base_url);
  if (err) return {"", err};

  if (serverAppend) {
    if (use_local) {
      u.host = "localhost:" + std::to_string(serverPort);
      u.scheme = "http";
    } else {
      std::string host = u.host;
      // A port already in the host is dropped first, so example.org:8080 becomes example.org:1313
      // and doesn't end up with two ports.
      if (host.find(':') != std::string::npos) {
        auto [hp, serr] = url::SplitHostPort(u.host);
        if (serr) return {"", Error("Failed to split BaseURL hostpost: " + serr.message())};
        host = hp.first;
      }
      // An IPv6 literal goes back between brackets before its port.
      u.host = url::JoinHostPort(host, std::to_string(serverPort));
    }
  } else if (use_local) {
    // Without the port only the host changes, so an https setting stays https here.
    u.host = "localhost";
  }
  return {u.String(), Error()};
}

Error memStats() {
  auto [file_name, ferr] = serverCmd()->Flags()->GetString("memstats");
  // No file name means that no log was asked for, which is not an error.
  if (ferr || file_name.empty()) return Error();
  auto [interval, ierr] = serverCmd()->Flags()->GetInt("meminterval");
  if (ierr) interval = 100;

  FILE* f = std::fopen(file_name.c_str(), "w");
  if (f == nullptr) return Error::FromErrno(errno, "open", file_name);
  // Unbuffered, so samples reach the file as they are taken and the log can be followed while the
  // server runs.
  std::setvbuf(f, nullptr, _IONBF, 0);
  std::fputs("# Time\tHeapSys\tHeapAlloc\tHeapIdle\tHeapReleased\n", f);
  // The detached thread uses f from here on, so it is not closed in this function.
  std::thread(sampleMemory, f, interval).detach();
  return Error();
}

void serve(int port) {
  const bool to_disk = renderToDisk;
  const std::string publish_dir = helpers::AbsPathify(ombri::GetString("PublishDir"));
  if (to_disk) {
    FEEDBACK.Println("Serving pages from " + publish_dir);
  } else {
    FEEDBACK.Println("Serving pages from memory");
  }

  // Shared with the handler's lambda, which keeps the view alive for as long as the handler
  // exists. Pages come from the publish folder on disk or from the root of the memory file system.
  auto view = std::make_shared<filesOnlyFs>(
      filesOnlyFs{pelago::HttpFs(vornfs::DestinationFS()).Dir(to_disk ? publish_dir : "/")});
  webserver::Handler files =
      webserver::FileServer([view](std::string_view name) { return view->Open(name); });

  // server() has stored the result of fixURL under this key, so the path found here is the one the
  // pages were built for.
  auto [u, err] = url::Parse(ombri::GetString("BaseURL"));
  if (err) ERROR.Fatalf("Invalid BaseURL: %s", err);

  webserver::Router& router = webserver::DefaultRouter();
  registerLiveReload(router);
  if (u.path.empty() || u.path == "/") {
    router.Handle("/", files);
  } else {
    // For a site under /blog/, a request for /blog/a.css is looked up as a.css, because the
    // published files don't contain the base path.
    router.Handle(u.path, webserver::StripPrefix(u.path, files));
  }

  // Changes only this local copy for the message: the base URL may say https, but the address
  // shown is the plain http one.
  u.scheme = "http";
  FEEDBACK.Printf("Web Server is available at %s (bind address %s)\n", u.String(), serverInterface);
  std::cout << "Press Ctrl+C to stop" << std::endl;

  webserver::Server srv(&router);
  Error serr = srv.Listen(serverInterface, port);
  // Serve runs only once listening has worked, and an error from either ends the process with
  // status 1.
  if (!serr) serr = srv.Serve();
  if (serr) {
    ERROR.Printf("Error: %s\n", serr.message());
    Exit(1);
  }
}

// Hands out one shared command. server() and memStats call this again to look up flags, so they
// must get the same object that was parsed.
tresk::Command* serverCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "server";
    cmd.Aliases = {"serve"};
    cmd.Short = "A high performance webserver";
    cmd.Long =
        "Vorn has its own web server, which builds your site and serves it.\n"
        "\n"
        "The server is fast but has few options. Some run it in production; the\n"
        "usual way is to use it while developing and to serve the finished site\n"
        "with a more full-featured web server.\n"
        "\n"
        "'vorn server' does not write the rendered and served content to disk:\n"
        "it keeps it in memory.\n"
        "\n"
        "By default it also watches your site's files, rebuilds the site on every\n"
        "change and reloads any open browser page with the new content.\n"
        "\n"
        "Since a site builds in a fraction of a second, your changes show nearly\n"
        "at once.";
    cmd.Run = server;
    morsk::FlagSet* f = cmd.Flags();
    // The defaults repeat the initial values of the variables at the top, so the two should be
    // changed together.
    f->IntVarP(&serverPort, "port", "p", 1313, "port on which the server will listen");
    f->StringVar(&serverInterface, "bind", "127.0.0.1", "interface to which the server will bind");
    f->BoolVarP(&serverWatch, "watch", "w", true,
                "watch filesystem for changes and recreate as needed");
    f->BoolVar(&serverAppend, "appendPort", true, "append port to baseurl");
    f->BoolVar(&disableLiveReload, "disableLiveReload", false,
               "watch without enabling live browser reload on rebuild");
    f->BoolVar(&renderToDisk, "renderToDisk", false,
               "render to Destination path (default is render to memory & serve from there)");
    f->BoolVar(&NoTimes, "noTimes", false, "Don't sync modification time of files");
    // This flag and meminterval have no variable behind them; memStats reads them by name, so the
    // names must match there.
    f->String("memstats", "", "log memory usage to this file");
    f->Int("meminterval", 100, "interval to poll memory usage (requires --memstats)");
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
