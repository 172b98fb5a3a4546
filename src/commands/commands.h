// The program's command layer: the whole command tree of vorn, the
// variables its flags write into, and the entry that runs it.
//
// Each command lives in its own file with its record (an accessor that
// fills the record and defines its flags on first call), its handler and
// the variables of its flags. Handlers take the command and its non-flag
// arguments and return nothing: they report and end the process themselves.
// Only the framework's own errors (an unknown command, a bad flag) come back
// to Execute, which then ends the process with status -1.
//
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"

#include "tresk/tresk.h"

namespace vorn::commands {

// Installs the flag-name normaliser, attaches the commands and runs the
// command the process arguments name. Returns when the command returned.
void Execute();
// Attaches the top-level commands to the root, then the generators to gen.
void AddCommands();

// ---- command records, in the order they are attached ----
tresk::Command* VornCmd();
tresk::Command* serverCmd();
tresk::Command* version();
tresk::Command* config();
tresk::Command* check();
tresk::Command* benchmark();
tresk::Command* convertCmd();
tresk::Command* toJSONCmd();
tresk::Command* toTOMLCmd();
tresk::Command* toYAMLCmd();
tresk::Command* newCmd();
tresk::Command* newSiteCmd();
tresk::Command* newThemeCmd();
tresk::Command* listCmd();
tresk::Command* listDraftsCmd();
tresk::Command* listFutureCmd();
tresk::Command* undraftCmd();
tresk::Command* importCmd();
tresk::Command* importJekyllCmd();
tresk::Command* genCmd();
tresk::Command* genautocompleteCmd();
tresk::Command* gendocCmd();
tresk::Command* genmanCmd();

// The root record, set when the root's flags are declared; the start-up
// reads the root's persistent flags through it.
extern tresk::Command* vornCmdV;

// ---- flag variables of the root (persistent unless noted) ----
extern bool Draft;               // buildDrafts
extern bool Future;              // buildFuture
extern bool DisableRSS;          // disableRSS
extern bool DisableSitemap;      // disableSitemap
extern std::string Source;       // source
extern std::string CacheDir;     // cacheDir
extern bool IgnoreCache;         // ignoreCache
extern std::string Destination;  // destination
extern std::string Theme;        // theme
extern bool Verbose;             // verbose
extern bool UglyURLs;            // uglyURLs
extern bool CanonifyURLs;        // canonifyURLs
extern std::string BaseURL;      // baseURL
extern std::string CfgFile;      // config
extern std::string Editor;       // editor
extern bool Logging;             // log
extern std::string LogFile;      // logFile
extern bool VerboseLog;          // verboseLog
// stepAnalysis writes the step timer's switch lapso::AnalysisOn.
extern bool PluralizeListTitles;    // pluralizeListTitles
extern bool PreserveTaxonomyNames;  // preserveTaxonomyNames
extern bool BuildWatch;             // watch (local)
extern bool NoTimes;                // noTimes (local; the server's too)

// ---- server ----
extern int64_t serverPort;
extern std::string serverInterface;
extern bool serverWatch;
extern bool serverAppend;
extern bool disableLiveReload;
extern bool renderToDisk;

// ---- new, new site, new theme ----
extern std::string configFormat;  // format of new and of new site
extern std::string contentType;   // kind

// ---- convert ----
extern std::string outputDir;
extern bool unsafe;

// ---- benchmark ----
extern std::string cpuProfilefile;
extern std::string memProfilefile;
extern int64_t benchmarkTimes;

// ---- version ----
// Empty unless the build sets them (VORN_BUILD_DATE, VORN_COMMIT_HASH);
// the version command fills BuildDate itself when it is empty.
extern std::string BuildDate;
extern std::string CommitHash;

// ---- generators ----
extern std::string autocompleteTarget;
extern std::string autocompleteType;
extern std::string gendocdir;

// ---- the build, shared by the root command and the server (build.cpp) ----

// The root command's handler: configuration, config watch, one build and,
// with --watch, watching for ever.
void buildCommand(tresk::Command* cmd, const tresk::Args& args);
// Static copy, one build (watching when BuildWatch or watching is true)
// and, with BuildWatch, the watcher; ends the process on a failed copy or
// a failed first build.
void build(bool watching = false);
Error copyStatic();
Error buildSite(bool watching = false);
void watchConfig();
// The folders to watch.
std::vector<std::string> getDirList();
// Watches the site's folders and rebuilds on change; with a port above 0
// also serves the site with the live-reload endpoints. Returns only the
// error of a notifier that cannot be made.
Error NewWatcher(int port);

// ---- the development server (server.cpp) ----

// Serves the destination over HTTP on serverInterface and the port; does
// not return while the server runs; ends the process when it cannot serve.
void serve(int port);

}  // namespace vorn::commands
