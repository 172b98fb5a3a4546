// gen doc: one Markdown page per command, with front matter for a Vorn site.
#include <sys/stat.h>

#include "commands/commands.h"
#include "helpers/website.h"
#include "notewarden/notewarden.h"
#include "platform/path/path.h"
#include "platform/time/time.h"
#include "platform/unicode/unicode.h"

namespace vorn::commands {

std::string gendocdir = "/tmp/vorndoc/";

namespace {

// The file name without its folders and its extension.
std::string BaseWithoutExt(const std::string& filename) {
  std::string base = path::Base(filename);
  return base.substr(0, base.size() - path::Ext(base).size());
}

std::string Replace(std::string s, char from, char to) {
  for (char& c : s) {
    if (c == from) c = to;
  }
  return s;
}

void genDoc(tresk::Command* cmd, const tresk::Args&) {
  // An empty folder name would put the pages into the root folder "/";
  // nobody means that.
  if (gendocdir.empty()) {
    notewarden::FATAL.Fatalln("The flag --dir is empty: name the folder to write the pages into");
  }
  if (!gendocdir.ends_with("/")) gendocdir += "/";
  struct stat st;
  if (stat(gendocdir.c_str(), &st) != 0) {
    (void)mkdir(gendocdir.c_str(), 0777);  // a failure shows when the pages are written
  }
  const std::string now = vorn::Time::Now().Local().Format(layout::kRFC3339);
  notewarden::FEEDBACK.Println("Generating Vorn command-line documentation in", gendocdir, "...");
  auto prepender = [&now](const std::string& filename) {
    std::string base = BaseWithoutExt(filename);
    return "---\ndate: " + now + "\ntitle: \"" + Replace(base, '_', ' ') + "\"\nslug: " + base +
           "\nurl: /commands/" + unicode::ToLower(base) + "/\n---\n";
  };
  auto link_handler = [](const std::string& name) {
    return "/commands/" + unicode::ToLower(BaseWithoutExt(name)) + "/";
  };
  tresk::GenMarkdownTreeCustom(cmd->Root(), gendocdir, prepender, link_handler);
  notewarden::FEEDBACK.Println("Done.");
}

}  // namespace

tresk::Command* gendocCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "doc";
    cmd.Short = "Generate Markdown documentation for the Vorn CLI.";
    cmd.Long =
        "Generate Markdown documentation for the Vorn CLI.\n"
        "\n"
        "This command is mostly used to create up-to-date documentation\n"
        "of Vorn's command-line interface for " +
        std::string(helpers::kVornWebsite) + ".\n"
        "\n"
        "It creates one Markdown file per command with front matter suitable\n"
        "for rendering in Vorn.";
    cmd.Run = genDoc;
    cmd.PersistentFlags()->StringVar(&gendocdir, "dir", "/tmp/vorndoc/",
                                     "the directory to write the doc.");
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
