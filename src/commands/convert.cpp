// The convert command and its three sub-commands: front matter to JSON,
// TOML or YAML.
//
// Every content file of the content folder (a file whose extension names a
// markup handler) gets its front matter rewritten in the target format and
// its body kept byte for byte. The rewrite goes under --output, or with
// --unsafe over the file itself; a rewrite never leaves a file cut short
// (the page's save writes a temporary file beside the target and renames it
// over). A file whose front matter the target format cannot encode is left
// as it is and reported, and so is a file that cannot be written; either
// makes the command end with a failing status once every file was tried.
#include <filesystem>
#include <string>
#include <system_error>

#include "commands/commands.h"
#include "commands/config_startup.h"
#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "parser/parser.h"
#include "platform/exit/exit.h"
#include "platform/path/path.h"
#include "platform/time/time.h"
#include "tolv/tolv.h"
#include "vornlib/handlers.h"
#include "vornlib/page.h"
#include "vornlib/site.h"

namespace vorn::commands {

std::string outputDir;
bool unsafe = false;

namespace {

using notewarden::ERROR;
using notewarden::FEEDBACK;
using notewarden::INFO;

// Returned when every file was tried but some could not be converted: the
// handler then ends the process with a failing status.
const Error& errFilesNotConverted() {
  static const Error err = Error::Sentinel("some content files could not be converted");
  return err;
}

// Files the site builds into pages: those whose extension a markup handler
// of the content-handler table lists. Style sheets and the files that are
// copied unchanged (images and the like) have no front matter to convert.
bool isContentFile(const source::File& f) {
  const vornlib::Handler* h = vornlib::FindHandler(f.Ext());
  return h != nullptr && !vornlib::HandlerMatch(*h, "css") && !vornlib::HandlerMatch(*h, "*");
}

// The path with every symbolic link of its existing part resolved, so two
// spellings of one file compare equal.
std::string resolved(const std::string& p) {
  std::error_code ec;
  std::filesystem::path r = std::filesystem::weakly_canonical(p, ec);
  return ec ? path::Clean(p) : r.lexically_normal().string();
}

bool isWithin(const std::string& p, const std::string& dir) {
  if (p == dir) return true;
  const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
  return p.starts_with(prefix);
}

// Where an --output write lands: below the output folder, the source
// file's whole absolute path. The same absolute form the page's save uses.
std::string outputTarget(const std::string& full_file_path) {
  std::string target = path::Join(outputDir, full_file_path);
  return target.starts_with('/') ? target : helpers::AbsPathify(target);
}

// Top-level points in time as RFC 3339 text; nested values as they are.
Map withDatesAsText(Map in) {
  Map out(types::MapStringAny());
  for (const auto& [key, v] : in) {
    if (v.type() == types::Time()) {
      out.Set(key, Value::String(v.AsTime().Format(layout::kRFC3339)));
    } else {
      out.Set(key, v);
    }
  }
  return out;
}

// TOML has no null: its writer leaves such entries out, which would drop
// keys of the front matter without a word. The first such key, by its
// path, or empty when there is none.
std::string nullKey(const Value& v, const std::string& where) {
  if (v.kind() == Kind::kMap) {
    for (const auto& [key, e] : v.AsMap()) {
      const std::string name = (where.empty() ? "" : where + ".") +
                               (key.kind() == Kind::kString ? key.AsString() : tolv::ToString(key));
      if (e.IsAbsent() || e.IsNil()) return name;
      if (std::string found = nullKey(e, name); !found.empty()) return found;
    }
  } else if (v.kind() == Kind::kList || v.kind() == Kind::kArray) {
    for (const Value& e : v.AsList()) {
      if (std::string found = nullKey(e, where); !found.empty()) return found;
    }
  }
  return "";
}

// The front matter in the target format, or why it cannot be written so.
Error encodeFrontMatter(vornlib::Page& page, const Map& front_matter, char32_t mark) {
  if (mark == '+') {
    if (std::string key = nullKey(Value(front_matter), ""); !key.empty()) {
      return Error("TOML cannot hold the null value of " + key);
    }
  }
  return page.SetSourceMetaData(Value(front_matter), mark);
}

Error convertContents(char32_t mark) {
  InitializeConfig();

  vornlib::Site site;
  if (Error err = site.Initialise()) return err;

  std::vector<source::FilePtr> files = site.Source->Files();
  if (files.empty()) return Error("No source files found");

  FEEDBACK.Println("processing", static_cast<int64_t>(files.size()), "content files");

  const std::string content_dir = helpers::AbsPathify(ombri::GetString("ContentDir"));
  const std::string resolved_content_dir = resolved(content_dir);
  int64_t failed = 0;

  for (const source::FilePtr& file : files) {
    INFO.Println("Attempting to convert", file->LogicalName());
    if (!isContentFile(*file)) {
      INFO.Println("Not a content file, left as it is:", file->Path());
      continue;
    }

    auto [page, page_err] = vornlib::NewPage(file->Path());
    if (page_err) return page_err;

    helpers::Reader* contents = file->Contents();
    if (contents == nullptr) {
      Error err("no contents to read for " + file->Path());
      ERROR.Println("Error processing file:", file->Path());
      return err;
    }
    auto [parsed, read_err] = parser::ReadFrom(*contents);
    if (read_err) {
      ERROR.Println("Error processing file:", file->Path());
      return read_err;
    }
    auto [metadata, meta_err] = parsed->Metadata();
    if (meta_err) {
      ERROR.Println("Error processing file:", file->Path());
      return meta_err;
    }

    Map front_matter = Map(types::MapStringAny());
    if (!metadata.IsAbsent() && !metadata.IsNil()) {
      auto [as_map, map_err] = tolv::ToStringMapE(metadata);
      if (map_err) {
        ERROR.Println("Error processing file:", file->Path());
        return map_err;
      }
      front_matter = withDatesAsText(as_map);
    }

    page->Source.File->SetDir(path::Join(content_dir, file->Dir()));
    page->SetSourceContent(parsed->Content());
    // Written without its front matter the file would lose it: a front
    // matter the target format cannot hold leaves the file alone.
    if (Error err = encodeFrontMatter(*page, front_matter, mark)) {
      ERROR.Printf("Unable to convert the front matter of %s, the file is left unchanged: %s",
                   file->Path(), err);
      ++failed;
      continue;
    }

    std::string target;
    bool allowed = unsafe;
    if (!outputDir.empty()) {
      target = outputTarget(page->FullFilePath());
      // An output folder that leads back into the content folder would
      // overwrite the sources (or add to them): that is the unsafe case.
      allowed = unsafe || !isWithin(resolved(target), resolved_content_dir);
    } else {
      target = page->FullFilePath();
    }
    if (!allowed) {
      FEEDBACK.Println("Unsafe operation not allowed, use --unsafe or set a different output path");
      continue;
    }

    Error err = outputDir.empty() ? page->SaveSource() : page->SaveSourceAs(target);
    if (err) {
      ERROR.Printf("Unable to write %s: %s", target, err);
      ++failed;
    }
  }

  if (failed > 0) return errFilesNotConverted();
  return Error();
}

void runConvert(char32_t mark) {
  if (Error err = convertContents(mark)) {
    ERROR.Println(err);
    if (err.Is(errFilesNotConverted())) vorn::Exit(-1);
  }
}

void convertToJSON(tresk::Command*, const tresk::Args&) { runConvert('{'); }
void convertToTOML(tresk::Command*, const tresk::Args&) { runConvert('+'); }
void convertToYAML(tresk::Command*, const tresk::Args&) { runConvert('-'); }

// A sub-command of convert for one format ("JSON", "TOML", "YAML").
void fillFormatCmd(tresk::Command* cmd, const std::string& format, tresk::Hook run) {
  cmd->Use = "to" + format;
  cmd->Short = "Convert front matter to " + format;
  cmd->Long = "to" + format + " converts all front matter in the content directory\nto use " +
              format + " for the front matter.";
  cmd->Run = run;
}

}  // namespace

tresk::Command* toJSONCmd() {
  static tresk::Command cmd;
  static const bool filled = (fillFormatCmd(&cmd, "JSON", convertToJSON), true);
  (void)filled;
  return &cmd;
}

tresk::Command* toTOMLCmd() {
  static tresk::Command cmd;
  static const bool filled = (fillFormatCmd(&cmd, "TOML", convertToTOML), true);
  (void)filled;
  return &cmd;
}

tresk::Command* toYAMLCmd() {
  static tresk::Command cmd;
  static const bool filled = (fillFormatCmd(&cmd, "YAML", convertToYAML), true);
  (void)filled;
  return &cmd;
}
tresk::Command* convertCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "convert";
    cmd.Short = "Convert your content to different formats";
    cmd.Long =
        "Convert your content (e.g. front matter) to different formats.\n"
        "\n"
        "See convert's subcommands toJSON, toTOML and toYAML for more information.";
    morsk::FlagSet* p = cmd.PersistentFlags();
    p->StringVarP(&outputDir, "output", "o", "", "filesystem path to write files to");
    p->BoolVar(&unsafe, "unsafe", false, "enable less safe operations, please backup first");
    cmd.AddCommand(toJSONCmd());
    cmd.AddCommand(toTOMLCmd());
    cmd.AddCommand(toYAMLCmd());
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
