// InitializeConfig and the default settings.
#include "commands/config_startup.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "commands/commands.h"
#include "helpers/content_renderer.h"
#include "helpers/general.h"
#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "vornlib/permalinks.h"
#include "vornlib/sitemap.h"
#include "platform/path/path.h"
#include "vornfs/vornfs.h"

namespace vorn::commands {

using notewarden::ERROR;
using notewarden::FATAL;
using notewarden::INFO;

namespace {

Value Bool(bool b) { return Value::Bool(b); }
Value Text(std::string_view s) { return Value::String(std::string(s)); }

// Whether the user gave the root's persistent flag.
bool RootFlagChanged(std::string_view name) {
  // Until the root command exists no flag can have been given, so the answer is false and the
  // file's value or the default stands.
  if (vornCmdV == nullptr) return false;
  const morsk::Flag* f = vornCmdV->PersistentFlags()->Lookup(name);
  return f != nullptr && f->Changed;
}

// The default cache folder, "vorn_cache" in the system temporary folder.
// That folder is shared by every local user, so the cache folder is made
// private (0700), and one that is a symbolic link, not a folder or owned by
// someone else is refused: its contents could be planted or read by them.
std::string DefaultCacheDir() {
  // The result is joined to the folder name without a separator, so tmp has to end in "/".
  auto [tmp, tmp_err] = helpers::GetTempDir("", *vornfs::SourceFs());
  (void)tmp_err;  // without a sub-folder nothing is made, so nothing fails
  // Kept without a trailing slash until the return: with one, lstat would follow a symbolic link
  // to a folder and the link check below would never match.
  const std::string dir = tmp + "vorn_cache";
  const char* kHint = "; set cacheDir to a folder of your own";
  // Making the folder first and looking at it only on EEXIST leaves no gap between a test and the
  // creation. EEXIST also comes back for a file or a link of that name, even a dangling one, hence
  // the checks that follow.
  if (mkdir(dir.c_str(), 0700) != 0) {
    if (errno != EEXIST) {
      ERROR.Fatalf("Unable to create the default cache folder %s: %s%s", dir,
                   Error::ErrnoText(errno), kHint);
    }
    struct stat st;
    // lstat describes the link itself, where stat would describe its target.
    if (lstat(dir.c_str(), &st) != 0) {
      ERROR.Fatalf("Unable to examine the default cache folder %s: %s%s", dir,
                   Error::ErrnoText(errno), kHint);
    }
    if (S_ISLNK(st.st_mode)) {
      ERROR.Fatalf("The default cache folder %s is a symbolic link%s", dir, kHint);
    }
    if (!S_ISDIR(st.st_mode)) {
      ERROR.Fatalf("The default cache folder %s is not a folder%s", dir, kHint);
    }
    // The effective user is compared because that is the owner a folder made by this process gets.
    if (st.st_uid != geteuid()) {
      ERROR.Fatalf("The default cache folder %s is owned by another user%s", dir, kHint);
    }
    // Ours, perhaps made open by an earlier run: keep it private.
    if ((st.st_mode & 077) != 0) chmod(dir.c_str(), st.st_mode & 0700);
  }
  return dir + "/";
}

// Gives the CacheDir setting a folder that exists, its path ending in "/". An empty CacheDir
// variable takes the default folder, which DefaultCacheDir has already made and checked; a named
// one is made here when it is missing.
void SetUpCacheDir() {
  if (CacheDir.empty()) {
    ombri::Set("CacheDir", Text(DefaultCacheDir()));
    return;
  }
  if (!CacheDir.ends_with("/")) CacheDir += "/";
  auto fs = vornfs::SourceFs();
  auto [is_dir, err] = helpers::DirExists(CacheDir, *fs);
  // CheckErr only reports, so after a failed look the run goes on and is_dir alone decides whether
  // the folder is made.
  CheckErr(err);
  if (!is_dir) {
    // MkdirAll makes missing parents too; 0777 is still narrowed by the umask. A failure here ends
    // the process.
    if (Error mk = fs->MkdirAll(CacheDir, 0777)) FATAL.Fatalln(mk);
  }
  ombri::Set("CacheDir", Text(CacheDir));
}

// Picks one of three log targets: the named file, a temporary file when only VerboseLog or Logging
// asks for a log, or none. It reads LogFile and Verbose from the registry, so the flags must have
// been merged into it before.
void SetUpLogging() {
  // A LogFile that is set but empty counts as not set.
  const bool log_file_set = ombri::IsSet("LogFile") && !ombri::GetString("LogFile").empty();
  if (VerboseLog || Logging || log_file_set) {
    if (log_file_set) {
      notewarden::SetLogFile(ombri::GetString("LogFile"));
    } else {
      notewarden::UseTempLogFile("vorn");
    }
  } else {
    notewarden::DiscardLogging();
  }
  // Two separate switches: the Verbose setting, from file or flag, opens the console to INFO
  // messages, while the VerboseLog variable does so for the log.
  if (ombri::GetBool("Verbose")) notewarden::SetStdoutThreshold(notewarden::Level::kInfo);
  if (VerboseLog) notewarden::SetLogThreshold(notewarden::Level::kInfo);
}

void CheckTheme() {
  const std::string theme_dir = helpers::GetThemeDir();
  if (!theme_dir.empty()) {
    struct stat st;
    // Only a folder that does not exist ends the run; another stat failure, such as a denied
    // permission, passes this test.
    if (stat(theme_dir.c_str(), &st) != 0 && errno == ENOENT) {
      FATAL.Fatalln("Unable to find theme Directory:", theme_dir);
    }
  }
  // Unlike a missing folder, a theme that wants a newer version is only reported, and the run goes
  // on.
  auto [mismatch, min_version] = isThemeVsVornVersionMismatch();
  if (mismatch) {
    ERROR.Printf("Current theme does not support Vorn version %s. Minimum version required is %s\n",
                 helpers::VornReleaseVersion(), min_version);
  }
}

}  // namespace

// Since defaults lie below explicit values, this may run after the config file was read: a
// Paginate of 3 set earlier stays 3 and does not fall back to 10.
void LoadDefaultSettings() {
  using ombri::SetDefault;
  SetDefault("Watch", Bool(false));
  SetDefault("MetaDataFormat", Text("toml"));
  SetDefault("DisableRSS", Bool(false));
  SetDefault("DisableSitemap", Bool(false));
  SetDefault("ContentDir", Text("content"));
  SetDefault("LayoutDir", Text("layouts"));
  SetDefault("StaticDir", Text("static"));
  SetDefault("ArchetypeDir", Text("archetypes"));
  SetDefault("PublishDir", Text("public"));
  SetDefault("DataDir", Text("data"));
  SetDefault("DefaultLayout", Text("post"));
  SetDefault("BuildDrafts", Bool(false));
  SetDefault("BuildFuture", Bool(false));
  SetDefault("UglyURLs", Bool(false));
  SetDefault("Verbose", Bool(false));
  SetDefault("IgnoreCache", Bool(false));
  SetDefault("CanonifyURLs", Bool(false));
  SetDefault("RelativeURLs", Bool(false));
  SetDefault("RemovePathAccents", Bool(false));
  // Each entry maps the singular name to the plural one. The map is typed string to string, and a
  // test checks that type by name.
  Map taxonomies(types::MapStringString());
  taxonomies.Set("tag", Text("tags"));
  taxonomies.Set("category", Text("categories"));
  SetDefault("Taxonomies", Value(taxonomies));
  SetDefault("Permalinks", Value(Map(vornlib::PermalinkOverridesType())));
  SetDefault("Sitemap", vornlib::NewSitemapValue());
  SetDefault("DefaultExtension", Text("html"));
  SetDefault("PygmentsStyle", Text("monokai"));
  SetDefault("PygmentsUseClasses", Bool(false));
  SetDefault("PygmentsCodeFences", Bool(false));
  SetDefault("PygmentsOptions", Text(""));
  SetDefault("DisableLiveReload", Bool(false));
  SetDefault("PluralizeListTitles", Bool(true));
  SetDefault("PreserveTaxonomyNames", Bool(false));
  SetDefault("FootnoteAnchorPrefix", Text(""));
  SetDefault("FootnoteReturnLinkContents", Text(""));
  SetDefault("NewContentEditor", Text(""));
  SetDefault("Paginate", Value::Int(10));
  SetDefault("PaginatePath", Text("page"));
  SetDefault("Scrivane", RecordVal(helpers::NewScrivane()));
  SetDefault("RSSUri", Text("index.xml"));
  SetDefault("SectionPagesMenu", Text(""));
  SetDefault("DisablePathToLower", Bool(false));
  SetDefault("HasCJKLanguage", Bool(false));
}

// The steps build on each other: file, alias and defaults first, then the flags on top, and only
// then the cache, log and theme steps, which read the merged result. A new flag override belongs
// before SetUpCacheDir.
void InitializeConfig() {
  // The config file, named or searched for; a failure is reported and the
  // run goes on with the defaults.
  if (!CfgFile.empty()) ombri::SetConfigFile(CfgFile);
  // Without a Source the current folder is searched.
  ombri::AddConfigPath(Source.empty() ? "." : Source);
  if (Error err = ombri::ReadInConfig()) {
    if (ombri::IsConfigParseError(err)) {
      ERROR.Println(err);
    } else {
      ERROR.Println(
          "Unable to locate Config file. Perhaps you need to create a new site. Run `vorn help "
          "new` for details",
          err);
    }
  }

  // The alias first, so that defaults and lookups of "indexes" act on
  // "taxonomies".
  ombri::RegisterAlias("indexes", "taxonomies");
  LoadDefaultSettings();

  // The root flags the user gave win over the config file, whatever their
  // value.
  const struct {
    const char* flag;
    const char* setting;
    const bool* value;
  } bools[] = {
      {"buildDrafts", "BuildDrafts", &Draft},
      {"buildFuture", "BuildFuture", &Future},
      {"uglyURLs", "UglyURLs", &UglyURLs},
      {"canonifyURLs", "CanonifyURLs", &CanonifyURLs},
      {"disableRSS", "DisableRSS", &DisableRSS},
      {"disableSitemap", "DisableSitemap", &DisableSitemap},
      {"verbose", "Verbose", &Verbose},
      {"pluralizeListTitles", "PluralizeListTitles", &PluralizeListTitles},
      {"preserveTaxonomyNames", "PreserveTaxonomyNames", &PreserveTaxonomyNames},
  };
  // The test is whether the flag was given, not whether it is true: buildDrafts=false on the
  // command line sets false over a true in the file, while an absent flag leaves the file's value
  // alone. The pointers are read here, after parsing.
  for (const auto& b : bools) {
    if (RootFlagChanged(b.flag)) ombri::Set(b.setting, Bool(*b.value));
  }
  if (RootFlagChanged("editor")) ombri::Set("NewContentEditor", Text(Editor));
  if (RootFlagChanged("logFile")) ombri::Set("LogFile", Text(LogFile));
  // This flag is looked up in the Flags() of the root and of the server command, not among the
  // persistent flags that RootFlagChanged searches; either one being given is enough.
  if (VornCmd()->Flags()->Changed("noTimes") || serverCmd()->Flags()->Changed("noTimes")) {
    ombri::Set("notimes", Bool(NoTimes));
  }

  // The base URL, always ending in "/" when given as a flag.
  if (!BaseURL.empty()) {
    // For example, "example/blog" becomes "example/blog/", and one that already ends in "/" is
    // kept.
    if (!BaseURL.ends_with("/")) BaseURL += "/";
    ombri::Set("BaseURL", Text(BaseURL));
  }
  // Asked of the registry, so a base URL from the file counts as well as the flag. With
  // RelativeURLs on, its absence is not reported.
  if (!ombri::GetBool("RelativeURLs") && ombri::GetString("BaseURL").empty()) {
    ERROR.Println(
        "No 'baseurl' set in configuration or as a flag. Features like page menus will not work "
        "without one.");
  }

  // Theme, Destination and Source count when they are not empty, so an empty text on the command
  // line cannot clear a value from the file.
  if (!Theme.empty()) ombri::Set("theme", Text(Theme));
  if (!Destination.empty()) ombri::Set("PublishDir", Text(Destination));
  if (!Source.empty()) {
    ombri::Set("WorkingDir", Text(Source));
  } else {
    // If the current folder cannot be determined, the relative "." stands in. WorkingDir has to be
    // set before CheckTheme, since the theme is looked for below it.
    auto [cwd, err] = path::Abs(".");
    ombri::Set("WorkingDir", Text(err ? "." : cwd));
  }
  if (RootFlagChanged("ignoreCache")) ombri::Set("IgnoreCache", Bool(IgnoreCache));

  SetUpCacheDir();
  SetUpLogging();

  // Logged only now, so that the line obeys the targets and thresholds SetUpLogging has just
  // chosen.
  INFO.Println("Using config file:", ombri::ConfigFileUsed());
  CheckTheme();
}

}  // namespace vorn::commands
