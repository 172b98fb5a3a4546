// The new theme command: a theme skeleton with its licence and descriptor.
#include <string>

#include "commands/commands.h"
#include "commands/config_startup.h"
#include "commands/skeleton.h"
#include "helpers/path.h"
#include "helpers/reader.h"
#include "notewarden/notewarden.h"
#include "platform/path/path.h"
#include "platform/time/time.h"
#include "platform/unicode/unicode.h"
#include "vornfs/vornfs.h"

namespace vorn::commands {

namespace {

using notewarden::FATAL;

constexpr std::string_view kLicenseBody =
    "Permission is hereby granted, free of charge, to any person obtaining a copy of\n"
    "this software and associated documentation files (the \"Software\"), to deal in\n"
    "the Software without restriction, including without limitation the rights to\n"
    "use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of\n"
    "the Software, and to permit persons to whom the Software is furnished to do so,\n"
    "subject to the following conditions:\n"
    "\n"
    "The above copyright notice and this permission notice shall be included in all\n"
    "copies or substantial portions of the Software.\n"
    "\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS\n"
    "FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR\n"
    "COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER\n"
    "IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN\n"
    "CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.\n";

// Takes text by value so that it can be moved into the reader. An error goes straight to
// FATAL.Fatalln, which is why NewTheme calls this without checking a result.
void writeOrDie(const std::string& p, std::string text) {
  helpers::StringReader reader(std::move(text));
  if (Error err = helpers::WriteToDisk(p, reader, *vornfs::SourceFs())) FATAL.Fatalln(err);
}

void NewTheme(tresk::Command* cmd, const tresk::Args& args) {
  InitializeConfig();
  if (args.empty()) {
    cmd->Usage();
    FATAL.Fatalln("theme name needs to be provided");
  }
  // A name of blue becomes themes/blue and is then made absolute. Every path below is built on
  // this one.
  const std::string createpath = helpers::AbsPathify(path::Join("themes", args[0]));
  notewarden::INFO.Println("creating theme at", createpath);
  // Checked before the first mkdir, so a theme already standing at that path is reported and gets
  // no new files.
  if (helpers::Exists(createpath, *vornfs::SourceFs()).first) {
    FATAL.Fatalln(createpath, "already exists");
  }

  // Folders are made before the files that go into them. The touched files mark the layouts the
  // user is expected to fill in.
  mkdir({createpath, "layouts", "_default"});
  mkdir({createpath, "layouts", "partials"});
  touchFile({createpath, "layouts", "index.html"});
  touchFile({createpath, "layouts", "404.html"});
  touchFile({createpath, "layouts", "_default", "list.html"});
  touchFile({createpath, "layouts", "_default", "single.html"});
  touchFile({createpath, "layouts", "partials", "header.html"});
  touchFile({createpath, "layouts", "partials", "footer.html"});
  mkdir({createpath, "archetypes"});
  // Two front matter fences with nothing between them, so the default archetype starts out with no
  // fields.
  writeOrDie(path::Join(createpath, "archetypes", "default.md"), "+++\n+++\n");
  mkdir({createpath, "static", "js"});
  mkdir({createpath, "static", "css"});

  // "2006" is a Go-style layout meaning the four-digit year, not a fixed date. Local time decides
  // which year is written around New Year.
  const std::string year = Time::Now().Local().Format("2006");
  writeOrDie(path::Join(createpath, "LICENSE.md"),
             "The MIT License (MIT)\n\nCopyright (c) " + year + " YOUR_NAME_HERE\n\n" +
                 std::string(kLicenseBody));
  // createThemeMD hands its error back instead of ending the command, so it has to be checked
  // here, unlike the writeOrDie calls.
  if (Error err = createThemeMD(createpath)) FATAL.Fatalln(err);
}

}  // namespace

// Capitalises the first character of each run of letters, digits and underscores in the title that
// MakeTitle gives. From "my dark_blue theme" the loop makes "My Dark_blue Theme": the underscore
// belongs to the word, so the b after it stays small.
std::string themeDisplayName(std::string_view folder_name) {
  const std::string name = helpers::MakeTitle(folder_name);
  std::string out;
  bool in_word = false;
  // Goes by code points rather than bytes, so a first letter outside ASCII is capitalised whole.
  unicode::ForEachRune(name, [&](char32_t r, size_t, int) {
    const bool word_char = r == U'_' || unicode::IsLetter(r) || unicode::IsDigit(r);
    unicode::AppendRune(out, word_char && !in_word ? unicode::ToUpper(r) : r);
    // Remembered for the next character: only a word character that follows a non-word one, or
    // opens the name, is raised.
    in_word = word_char;
  });
  return out;
}

// Fills in the theme's name, taken from the last element of in_path, and the licence that NewTheme
// writes beside it. The other values are placeholders or samples for the user to edit.
Error createThemeMD(const std::string& in_path) {
  const std::string by =
      "# theme.toml template for a Vorn theme\n"
      "# See https://example.com/vorn-themes/theme.toml for an example\n"
      "\n"
      "name = \"" +
      themeDisplayName(path::Base(in_path)) +
      "\"\n"
      "license = \"MIT\"\n"
      "licenselink = \"https://github.com/yourname/yourtheme/blob/master/LICENSE.md\"\n"
      "description = \"\"\n"
      "homepage = \"http://yoursite.example.com/\"\n"
      "tags = [\"\", \"\"]\n"
      "features = [\"\", \"\"]\n"
      "min_version = 0.14\n"
      "\n"
      "[author]\n"
      "  name = \"\"\n"
      "  homepage = \"\"\n"
      "\n"
      "# If porting an existing theme\n"
      "[original]\n"
      "  name = \"\"\n"
      "  homepage = \"\"\n"
      "  repo = \"\"\n";
  helpers::StringReader reader(by);
  return helpers::WriteToDisk(path::Join(in_path, "theme.toml"), reader, *vornfs::SourceFs());
}

tresk::Command* newThemeCmd() {
  static tresk::Command cmd;
  // The initialiser of a static local runs once, so later calls return the same command without
  // filling it again. The lambda can use cmd without capturing it because cmd is static too.
  static const bool filled = [] {
    cmd.Use = "theme [name]";
    cmd.Short = "Create a new theme";
    cmd.Long =
        "Create a new theme (skeleton) called [name] in the current directory.\n"
        "New theme is a skeleton. Please add content to the touched files. Add your\n"
        "name to the copyright line in the license and adjust the theme.toml file\n"
        "as you see fit.";
    cmd.Run = NewTheme;
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
