// The new site command: a site skeleton, and the folder and file makers
// shared with the new theme command and the importer.
#include <vector>

#include "commands/commands.h"
#include "commands/skeleton.h"
#include "helpers/path.h"
#include "helpers/reader.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "parser/parser.h"
#include "platform/path/path.h"
#include "platform/value/type.h"
#include "platform/value/value.h"
#include "vornfs/vornfs.h"

namespace vorn::commands {

namespace {

using notewarden::FATAL;

// Creates a site skeleton: NewSite resolves the path and the force flag, doNewSite checks that
// nothing would be overwritten and makes these folders, and createConfig writes the starter config
// last. The same list serves the conflict check and the creation, so a folder added here is
// covered by both. mkdir and touchFile are separate helpers that end the program on failure
// instead of returning an error.
const char* const kSiteFolders[] = {"layouts", "content", "archetypes", "static", "data"};

void NewSite(tresk::Command* cmd, const tresk::Args& args) {
  if (args.empty()) {
    cmd->Usage();
    // The code below relies on Fatalln ending the process, since it reads args[0].
    FATAL.Fatalln("path needs to be provided");
  }
  auto [createpath, err] = path::Abs(path::Clean(args[0]));
  if (err) {
    cmd->Usage();
    FATAL.Fatalln(err);
  }
  auto [force, flag_err] = cmd->Flags()->GetBool("force");
  (void)flag_err;
  if (Error e = doNewSite(createpath, force)) {
    cmd->Usage();
    FATAL.Fatalln(e);
  }
}

}  // namespace

// A missing or empty directory is accepted as it is. A non-empty one needs force, and even then
// none of the skeleton's own names may exist in it.
Error doNewSite(const std::string& basepath, bool force) {
  pelago::Fs& fs = *vornfs::SourceFs();
  const std::string format = parser::FormatSanitize(configFormat);
  if (helpers::Exists(basepath, fs).first) {
    auto [is_dir, dir_err] = helpers::IsDir(basepath, fs);
    if (dir_err || !is_dir) return Error(basepath + " already exists but not a directory");
    auto [is_empty, empty_err] = helpers::IsEmpty(basepath, fs);
    if (empty_err || !is_empty) {
      if (!force) return Error(basepath + " already exists and is not empty");
      // A config file of any format would be read beside the new one, so
      // every config name counts, the chosen format's first.
      std::vector<std::string> taken;
      // The whole check comes before the first folder is made, so a refusal leaves the directory
      // as it was. The order of the list decides which conflict is reported.
      for (const char* folder : kSiteFolders) taken.push_back(path::Join(basepath, folder));
      taken.push_back(path::Join(basepath, "config." + format));
      for (const std::string& ext : ombri::SupportedExts) {
        // The chosen format is already in the list, so it is not added twice.
        if (ext != format) taken.push_back(path::Join(basepath, "config." + ext));
      }
      for (const std::string& p : taken) {
        if (helpers::Exists(p, fs).first) return Error(p + " already exists");
      }
    }
  }
  for (const char* folder : kSiteFolders) {
    if (Error err = fs.MkdirAll(path::Join(basepath, folder), 0777)) return err;
  }
  return createConfig(basepath, configFormat);
}

// The file extension and the syntax both come from the sanitized kind, so name and content agree.
Error createConfig(const std::string& basepath, std::string_view format) {
  const std::string kind = parser::FormatSanitize(format);
  Map in(types::MapStringAny());
  in.Set("baseurl", Value::String(std::string(kPlaceholderBaseURL)));
  in.Set("title", Value::String("My New Vorn Site"));
  in.Set("languageCode", Value::String("en-us"));
  auto [text, err] = parser::InterfaceToConfig(Value(in), parser::FormatToLeadRune(kind));
  if (err) return err;
  helpers::StringReader reader(text);
  return helpers::WriteToDisk(path::Join(basepath, "config." + kind), reader, *vornfs::SourceFs());
}

// Missing parent folders are made too, and a folder that already exists is no error.
void mkdir(std::initializer_list<std::string_view> parts) {
  const std::string p = path::Join(std::vector<std::string_view>(parts));
  if (Error err = vornfs::OsFs()->MkdirAll(p, 0777)) FATAL.Fatalln(err);
}

void touchFile(std::initializer_list<std::string_view> parts) {
  const std::string p = path::Join(std::vector<std::string_view>(parts));
  // The parent folder must exist before the file can be written.
  mkdir({path::Dir(p)});
  helpers::StringReader empty("");
  if (Error err = helpers::WriteToDisk(p, empty, *vornfs::SourceFs())) FATAL.Fatalln(err);
}

tresk::Command* newSiteCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "site [path]";
    cmd.Short = "Create a new site (skeleton)";
    cmd.Long =
        "Create a new site in the provided directory.\n"
        "The new site will have the correct structure, but no content or theme yet.\n"
        "Use `vorn new [contentPath]` to create new content.";
    cmd.Run = NewSite;
    morsk::FlagSet* f = cmd.Flags();
    // The new command binds the same configFormat variable, and doNewSite reads it directly
    // instead of taking a parameter, so other callers must set it beforehand.
    f->StringVarP(&configFormat, "format", "f", "toml", "config & frontmatter format");
    f->Bool("force", false, "Init inside non-empty directory");
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
