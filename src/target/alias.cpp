// The alias target: checks an alias, translates it to a path in the publish
// folder and writes the redirect page there.
#include <memory>

#include "bufferpool/bufferpool.h"
#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "platform/path/path.h"
#include "target/target.h"
#include "vornfs/vornfs.h"

namespace vorn::target {

namespace {

constexpr const char* kReservedNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

bool HasSuffix(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Empty parts are kept: "/a/b" gives "", "a" and "b". There is at least one part even for an empty
// string, so callers may look at the first without a check.
std::vector<std::string> SplitSlash(std::string_view s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = s.find('/', start);
    if (slash == std::string_view::npos) {
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, slash - start));
    start = slash + 1;
  }
}

// Names Windows cannot hold: published all the same, with a warning each.
std::vector<std::string> WindowsWarnings(const std::string& original, const std::string& alias,
                                         const std::vector<std::string>& components) {
  std::vector<std::string> msgs;
  const std::string quoted = "Alias \"" + original + "\"";
  // One message however many such characters there are; the loop below, by contrast, adds one for
  // each control character.
  if (alias.find_first_of(":*?\"<>|") != std::string::npos) {
    msgs.push_back(quoted + " contains invalid characters on Windows: : * ? \" < > |");
  }
  // Unsigned, because bytes of UTF-8 text from 0x80 up would be negative as a signed char and pass
  // for control codes.
  for (unsigned char c : alias) {
    if (c < 0x20) {
      msgs.push_back(quoted +
                     " contains ASCII control code (0x00 to 0x1F), invalid on Windows: : * ? \" "
                     "< > |");
    }
  }
  for (const std::string& comp : components) {
    if (HasSuffix(comp, " ") || HasSuffix(comp, ".")) {
      msgs.push_back(quoted +
                     " contains component with a trailing space or period, problematic "
                     "on Windows");
    }
    for (const char* reserved : kReservedNames) {
      if (comp == reserved) {
        msgs.push_back(quoted + " contains component with reserved name \"" + reserved +
                       "\" on Windows");
      }
    }
  }
  return msgs;
}

}  // namespace

Result<std::string> HTMLRedirectAlias::Translate(std::string_view alias_in) {
  const std::string original(alias_in);
  if (original.empty()) return {"", Error("Alias \"\" is an empty string")};
  // The checks below rely on the cleaned form, while messages quote the original so that its
  // author can find it.
  std::string alias = path::Clean(original);
  std::vector<std::string> components = SplitSlash(alias);
  if (alias == "/") {
    return {"", Error("Alias \"" + original + "\" resolves to website root directory")};
  }
  // Cleaning leaves ".." only at the front of a relative path, so the first component is enough:
  // "a/../../b" becomes "../b" and is refused.
  if (components[0] == "..") {
    return {"", Error("Alias \"" + original + "\" traverses outside the website root directory")};
  }
  for (const std::string& msg : WindowsWarnings(original, alias, components)) {
    notewarden::WARN.Println(msg);
  }
  if (!alias.empty() && alias[0] == '/') alias.erase(0, 1);
  // "/blog/old/" is cleaned to "/blog/old", loses its slash and becomes "blog/old/index.html";
  // "old.html" stays as it is.
  if (!HasSuffix(alias, ".html")) alias += "/index.html";
  if (alias != original) {
    notewarden::INFO.Printf("Alias \"%s\" translated to \"%s\"\n", original, alias);
  }
  std::string target = path::Join(PublishDir, alias);
  // Checks the joined path once more, so the result is judged by the same rule as page and file
  // targets.
  if (Error err = CheckInsidePublishDir(PublishDir, original, target)) return {"", err};
  return {target, Error()};
}

Error HTMLRedirectAlias::Publish(std::string_view alias, std::string_view permalink) {
  auto [target, err] = Translate(alias);
  if (err) {
    notewarden::ERROR.Printf("%s, skipping.", err);
    return Error();
  }
  const AliasTemplateSet& templates = Templates ? *Templates : DefaultAliasTemplates();
  std::string page;
  const char* name = HasSuffix(target, ".xhtml") ? "alias-xhtml" : "alias";
  // The page is rendered in memory first, so a failing template returns before a buffer is taken
  // or a file is touched.
  if (Error exec_err = templates.ExecuteTemplate(page, name, AliasNode{std::string(permalink)})) {
    return exec_err;
  }
  std::unique_ptr<bufferpool::Buffer> buf = bufferpool::GetBuffer();
  buf->Write(page);
  // The reader refers to the buffer and does not own it, so the write must finish before the
  // buffer goes back to the pool.
  helpers::ReaderRef<bufferpool::Buffer> reader(*buf);
  Error write_err = helpers::WriteToDisk(target, reader, *vornfs::DestinationFS());
  // Returned before the write's error is passed on, so a failed write gives the buffer back too.
  bufferpool::PutBuffer(std::move(buf));
  return write_err;
}

}  // namespace vorn::target
