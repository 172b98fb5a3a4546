// The outside converters for AsciiDoc and reStructuredText, run with their
// arguments and the text on standard input (never through a shell).
#include <vector>

#include "helpers/content_renderer.h"
#include "notewarden/notewarden.h"
#include "platform/format/format.h"
#include "platform/process/process.h"

namespace vorn::helpers {
namespace {

std::string RemoveFirst(std::string_view in, std::string_view what) {
  std::string out(in);
  size_t at = out.find(what);
  if (at != std::string::npos) out.erase(at, what.size());
  return out;
}

// The first of the programs found on the search path, or empty.
std::string Find(std::initializer_list<std::string_view> programs) {
  for (std::string_view program : programs) {
    auto [found, err] = process::LookPath(program);
    if (!err) return found;
  }
  return std::string();
}

// Runs the converter; a failure is logged and what it wrote is used all the
// same.
std::string Convert(const std::string& program, std::vector<std::string> args, std::string input) {
  auto [outcome, err] = process::Run(program, std::move(args), std::move(input));
  if (err) {
    notewarden::ERROR.Println(err.message());
  } else if (!outcome.success()) {
    notewarden::ERROR.Println(outcome.signaled ? Sprintf("signal: %d", outcome.signal)
                                               : Sprintf("exit status %d", outcome.exit_status));
  }
  return std::move(outcome.out);
}

}  // namespace

std::string GetAsciidocContent(std::string_view content) {
  std::string text = RemoveFirst(content, SummaryDivider);
  std::string path = Find({"asciidoctor", "asciidoc"});
  if (path.empty()) {
    notewarden::ERROR.Println("asciidoctor / asciidoc not found in $PATH: Please install.\n",
                              "                 Leaving AsciiDoc content unrendered.");
    return std::string(content);
  }
  notewarden::INFO.Println("Rendering with", path, "...");
  return Convert(path, {"--no-header-footer", "--safe", "-"}, std::move(text));
}

std::string GetRstContent(std::string_view content) {
  std::string text = RemoveFirst(content, SummaryDivider);
  std::string path = Find({"rst2html", "rst2html.py"});
  if (path.empty()) {
    notewarden::ERROR.Println("rst2html / rst2html.py not found in $PATH: Please install.\n",
                              "                 Leaving reStructuredText content unrendered.");
    return std::string(content);
  }
  std::string out = Convert(path, {"--leave-comments"}, std::move(text));

  std::vector<std::string_view> lines;
  std::string_view rest = out;
  while (true) {
    size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) {
      lines.push_back(rest);
      break;
    }
    lines.push_back(rest.substr(0, nl));
    rest.remove_prefix(nl + 1);
  }
  size_t body = 0;
  while (body < lines.size() && !lines[body].starts_with("<body>")) ++body;
  if (body == lines.size()) return out;
  // The lines after <body>, less the closing tags and the final empty line.
  size_t from = body + 1;
  size_t to = lines.size() >= 3 ? lines.size() - 3 : 0;
  std::string result;
  for (size_t i = from; i < to; ++i) {
    if (i > from) result += '\n';
    result.append(lines[i]);
  }
  return result;
}

}  // namespace vorn::helpers
