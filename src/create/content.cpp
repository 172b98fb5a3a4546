// New content from archetypes: lookup, the title and date fill, the
// exclusive save and the editor.
#include <fstream>
#include <sstream>
#include <vector>

#include "create/create.h"
#include "helpers/path.h"
#include "helpers/reader.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "parser/parser.h"
#include "platform/path/path.h"
#include "platform/process/process.h"
#include "platform/time/time.h"
#include "platform/unicode/unicode.h"
#include "platform/value/value.h"
#include "tolv/tolv.h"
#include "vornfs/vornfs.h"
#include "vornlib/page.h"

namespace vorn::create {

namespace {

using notewarden::ERROR;
using notewarden::INFO;

// An empty file comes back as empty text without an error: inserting no characters marks only the
// output stream as failed, and that state is not checked.
Result<std::string> readOsFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {"", Error("open " + p + ": unable to read the file")};
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return {"", Error("read " + p + ": unable to read the file")};
  return {out.str(), Error()};
}

}  // namespace

// Tries every name in the site's folder before looking at the theme's, so for kind "post" a site
// "default.md" wins over a theme "post.md". An empty result tells NewContent to keep the built-in
// archetype.
std::string FindArchetype(std::string_view kind) {
  std::vector<std::string> search = {helpers::AbsPathify(ombri::GetString("ArchetypeDir"))};
  const std::string theme = ombri::GetString("theme");
  if (!theme.empty()) {
    const std::string theme_dir =
        path::Join(helpers::AbsPathify("themes/" + theme), "archetypes");
    // A theme without an archetypes folder is logged but does not end the search; the site's
    // folder is still tried.
    if (!helpers::Exists(theme_dir, *vornfs::OsFs()).first) {
      ERROR.Println("Unable to find archetypes directory for theme :", theme, "in", theme_dir);
    } else {
      search.push_back(theme_dir);
    }
  }
  // From most to least specific: "post" gives "post.md", "post", "default.md", "default". An empty
  // kind leaves just the two defaults.
  std::vector<std::string> names;
  if (!kind.empty()) {
    names.push_back(std::string(kind) + ".md");
    names.push_back(std::string(kind));
  }
  names.push_back("default.md");
  names.push_back("default");
  for (const std::string& folder : search) {
    for (const std::string& name : names) {
      const std::string curpath = path::Join(folder, name);
      notewarden::DEBUG.Println("checking", curpath, "for archetypes");
      if (helpers::Exists(curpath, *vornfs::SourceFs()).first) {
        INFO.Println("curpath: " + curpath);
        return curpath;
      }
    }
  }
  return "";
}

// Everything that can fail in parsing the archetype and building the page comes before the save,
// so those errors leave no new content file behind. An error from the editor step is different:
// the file already exists by then and is kept.
Error NewContent(std::string_view kind, std::string_view name) {
  INFO.Println("attempting to create ", name, "of", kind);

  const std::string location = FindArchetype(kind);
  // Starts from the built-in text and replaces it only after a successful read. A read error is
  // logged and creation goes on, whereas an archetype that is read but does not parse ends the
  // call with an error.
  std::string archetype(kBuiltinArchetype);
  if (!location.empty()) {
    auto [bytes, err] = readOsFile(location);
    if (err) {
      ERROR.Println(err);
    } else {
      archetype = std::move(bytes);
    }
  }

  helpers::StringReader reader(archetype);
  auto [psr, read_err] = parser::ReadFrom(reader);
  if (read_err) return read_err;
  auto [metadata, meta_err] = psr->Metadata();
  if (meta_err) return meta_err;
  auto [newmetadata, map_err] = tolv::ToStringMapE(metadata);
  if (map_err) {
    ERROR.Println("Error processing archetype file:", location);
    return map_err;
  }

  const Time now = Time::Now();
  const std::string title = helpers::MakeTitle(helpers::Filename(name));
  // The keys are copied first because the loop calls Set on the map it would otherwise be
  // iterating. Matching ignores case but writes back under the key's own spelling, so an
  // archetype's "Title" is filled in without a second "title" being added.
  std::vector<Value> keys;
  for (const auto& [key, value] : newmetadata) keys.push_back(key);
  bool has_date = false, has_title = false;
  for (const Value& key : keys) {
    const std::string lower = unicode::ToLower(key.AsString());
    if (lower == "date") {
      newmetadata.Set(key, Value::Time(now));
      has_date = true;
    } else if (lower == "title") {
      newmetadata.Set(key, Value::String(title));
      has_title = true;
    }
  }
  if (!has_date) newmetadata.Set("date", Value::Time(now));
  if (!has_title) newmetadata.Set("title", Value::String(title));

  auto [page, page_err] = vornlib::NewPage(name);
  if (page_err) return page_err;
  // Stores the date as RFC 3339 text in local time, taken from the same `now` as above, in place
  // of a Time value already held under "date".
  newmetadata.Set("date", Value::String(now.Local().Format(layout::kRFC3339)));

  // The front matter is written in the format set by MetaDataFormat, which need not be the one the
  // archetype uses.
  const std::string format = parser::FormatSanitize(ombri::GetString("MetaDataFormat"));
  if (Error err = page->SetSourceMetaData(Value(newmetadata), parser::FormatToLeadRune(format))) {
    return err;
  }
  page->SetSourceContent(psr->Content());

  const std::string target = path::Join(ombri::GetString("ContentDir"), name);
  if (Error err = page->SafeSaveSourceAs(target)) return err;
  const std::string abs = helpers::AbsPathify(target);
  notewarden::FEEDBACK.Println(abs, "created");

  const std::string editor = ombri::GetString("NewContentEditor");
  if (!editor.empty()) {
    notewarden::FEEDBACK.Printf("Editing %s in %s.\n", name, editor);
    // run_err covers a failure to run the editor at all. An editor that ran but ended badly is
    // reported through outcome, for example as its name followed by ": exit status 1", or with the
    // signal number if a signal ended it.
    auto [outcome, run_err] = process::RunAttached(editor, {abs});
    if (run_err) return run_err;
    if (!outcome.success()) {
      return Error(editor + ": " +
                   (outcome.signaled ? "signal: " + std::to_string(outcome.signal)
                                     : "exit status " + std::to_string(outcome.exit_status)));
    }
  }
  return Error();
}

}  // namespace vorn::create
