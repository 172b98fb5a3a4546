// The root command: its record, its flags and the entry that runs the tree.
#include "commands/commands.h"
#include "helpers/general.h"
#include "helpers/website.h"
#include "lapso/lapso.h"
#include "platform/exit/exit.h"

namespace vorn::commands {

// Null until the first VornCmd call; afterwards it points to a function-local static, so it is not
// to be deleted.
tresk::Command* vornCmdV = nullptr;

// From here to NoTimes, each variable is the target of one flag: defineRootFlags hands out its
// address, and parsing writes straight into it. An initial value here should match the default
// given there.
bool Draft = false;
bool Future = false;
bool DisableRSS = false;
bool DisableSitemap = false;
std::string Source;
std::string CacheDir;
bool IgnoreCache = false;
std::string Destination;
std::string Theme;
bool Verbose = false;
bool UglyURLs = false;
bool CanonifyURLs = false;
std::string BaseURL;
std::string CfgFile;
std::string Editor;
bool Logging = false;
std::string LogFile;
bool VerboseLog = false;
// The one switch in this group that starts as true, here and in its flag definition.
bool PluralizeListTitles = true;
bool PreserveTaxonomyNames = false;
bool BuildWatch = false;
bool NoTimes = false;

namespace {

// Binds the globals above in two sets: the persistent flags first, then the command's own. The
// flag sets receive raw pointers, which is sound because the targets have static storage. It must
// run once per command, which the one-time initializer in VornCmd ensures.
void defineRootFlags(tresk::Command* c) {
  morsk::FlagSet* p = c->PersistentFlags();
  p->BoolVarP(&Draft, "buildDrafts", "D", false, "include content marked as draft");
  p->BoolVarP(&Future, "buildFuture", "F", false, "include content with publishdate in the future");
  p->BoolVar(&DisableRSS, "disableRSS", false, "Do not build RSS files");
  p->BoolVar(&DisableSitemap, "disableSitemap", false, "Do not build Sitemap file");
  p->StringVarP(&Source, "source", "s", "", "filesystem path to read files relative from");
  // The default value is empty; the $TMPDIR path stands only in the help text, so an empty
  // CacheDir means that no directory was given.
  p->StringVar(&CacheDir, "cacheDir", "",
               "filesystem path to cache directory. Defaults: $TMPDIR/vorn_cache/");
  p->BoolVar(&IgnoreCache, "ignoreCache", false,
             "Ignores the cache directory for reading but still writes to it");
  p->StringVarP(&Destination, "destination", "d", "", "filesystem path to write files to");
  p->StringVarP(&Theme, "theme", "t", "", "theme to use (located in /themes/THEMENAME/)");
  p->BoolVarP(&Verbose, "verbose", "v", false, "verbose output");
  p->BoolVar(&UglyURLs, "uglyURLs", false, "if true, use /filename.html instead of /filename/");
  p->BoolVar(&CanonifyURLs, "canonifyURLs", false,
             "if true, all relative URLs will be canonicalized using baseURL");
  p->StringVarP(&BaseURL, "baseURL", "b", "",
                "hostname (and path) to the root, e.g. https://example.org/");
  p->StringVar(&CfgFile, "config", "", "config file (default is path/config.yaml|json|toml)");
  p->StringVar(&Editor, "editor", "", "edit new content with this editor, if provided");
  p->BoolVar(&Logging, "log", false, "Enable Logging");
  p->StringVar(&LogFile, "logFile", "", "Log File path (if set, logging enabled automatically)");
  p->BoolVar(&VerboseLog, "verboseLog", false, "verbose logging");
  // The target lives in lapso rather than among the globals of this namespace.
  p->BoolVar(&lapso::AnalysisOn, "stepAnalysis", false,
             "display memory and timing of different steps of the program");
  p->BoolVar(&PluralizeListTitles, "pluralizeListTitles", true,
             "Pluralize titles in lists using the English plural rules");
  p->BoolVar(&PreserveTaxonomyNames, "preserveTaxonomyNames", false,
             "Preserve taxonomy names as written (\"Hélène Vardouin\" vs \"helene-vardouin\")");

  // Completion hints for the bash completion script.
  (void)p->SetAnnotation("config", tresk::kBashCompFilenameExt,
                         {"json", "js", "yaml", "yml", "toml", "tml"});
  (void)p->SetAnnotation("theme", tresk::kBashCompSubdirsInDir, {"themes"});

  // Only watch and noTimes go into the command's own set instead of the persistent one.
  morsk::FlagSet* f = c->Flags();
  f->BoolVarP(&BuildWatch, "watch", "w", false,
              "watch filesystem for changes and recreate as needed");
  f->BoolVar(&NoTimes, "noTimes", false, "Don't sync modification time of files");
}

}  // namespace

// Returns the same record on every call. The lambda that fills it initializes a static, so it runs
// on the first call only, and later calls neither reset the fields nor define the flags again.
tresk::Command* VornCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "vorn";
    cmd.Short = "vorn builds your site";
    cmd.Long =
        "vorn is the main command, used to build your Vorn site.\n"
        "\n"
        "Vorn is a fast and flexible static site generator,\n"
        "built with love by its makers and friends.\n"
        "\n"
        "Complete documentation is available at " +
        std::string(helpers::kVornWebsite) + ".";
    cmd.Run = buildCommand;
    defineRootFlags(&cmd);
    // Published last, once the record and its flags are complete.
    vornCmdV = &cmd;
    return true;
  }();
  (void)filled;
  return &cmd;
}

// Hangs the subcommands on the root. Unlike VornCmd it has no one-time guard, so each call adds
// them all again; Execute calls it once.
void AddCommands() {
  tresk::Command* root = VornCmd();
  root->AddCommand(serverCmd());
  root->AddCommand(version());
  root->AddCommand(config());
  root->AddCommand(check());
  root->AddCommand(benchmark());
  root->AddCommand(convertCmd());
  root->AddCommand(newCmd());
  root->AddCommand(listCmd());
  root->AddCommand(undraftCmd());
  root->AddCommand(importCmd());
  root->AddCommand(genCmd());
  // Relies on genCmd returning the same record at each call, as undraftCmd and version do; with a
  // fresh one each time, these three would not end up under the gen command attached above.
  genCmd()->AddCommand(genautocompleteCmd());
  genCmd()->AddCommand(gendocCmd());
  genCmd()->AddCommand(genmanCmd());
}

// Sets the flag name normalization on the root, completes the tree, then runs it. The tree has to
// be whole before the run, since a subcommand not yet attached could not be found.
void Execute() {
  VornCmd()->SetGlobalNormalizationFunc(helpers::NormalizeVornFlags);
  AddCommands();
  // The error is not printed here; it only turns into a failing exit status. On success the
  // function simply returns to its caller.
  if (Error err = VornCmd()->Execute()) vorn::Exit(-1);
}

}  // namespace vorn::commands
