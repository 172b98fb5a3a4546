// Tree to template text. Each node writes its opening on its own source
// line and its closing (end tag, {{ end }}) at the end of the last line it
// spans, so the text has exactly one line per source line.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/indent/internal.h"

namespace vorn::indent::internal {
namespace {

class Emitter {
 public:
  Emitter(const EmitOptions& options, int line_count)
      : options_(options), lines_(static_cast<size_t>(std::max(line_count, 0))) {}

  void Node(const internal::Node& n, bool top_level) {
    switch (n.kind) {
      case NodeKind::kRoot:
        for (const auto& c : n.children) Node(*c, true);
        break;
      case NodeKind::kElement:
        At(n.line) += n.text;
        At(n.line) += n.inline_text;
        Children(n);
        if (!n.is_void) At(n.end_line) += "</" + n.tag + ">";
        break;
      case NodeKind::kText:
        At(n.line) += n.text;
        break;
      case NodeKind::kControl:
      case NodeKind::kBranch:
        At(n.line) += n.text;
        Children(n);
        for (const auto& b : n.branches) Node(*b, false);
        if (n.kind == NodeKind::kControl) {
          // At the top of an inner .vesk file the white space between
          // definitions is trimmed, so it does not show before the base.
          At(n.end_line) += options_.is_inner && top_level ? "{{ end -}}" : "{{ end }}";
        }
        break;
      case NodeKind::kYield:
        if (options_.has_inner && std::find(options_.filled.begin(), options_.filled.end(),
                                            n.slot) != options_.filled.end()) {
          At(n.line) += "{{ template " + QuoteName(options_.slot_prefix + n.slot) + " . }}";
        } else {
          Children(n);
        }
        break;
      case NodeKind::kContent:
        if (options_.is_inner) {
          At(n.line) += "{{- define " + QuoteName(options_.slot_prefix + n.slot) + " }}";
          Children(n);
          At(n.end_line) += "{{ end -}}";
        } else {
          Children(n);
        }
        break;
    }
  }

  void Finish(std::string& out) {
    for (const std::string& l : lines_) {
      out += l;
      out += '\n';
    }
  }

 private:
  void Children(const internal::Node& n) {
    for (const auto& c : n.children) Node(*c, false);
  }
  std::string& At(int line) { return lines_[static_cast<size_t>(line - 1)]; }

  const EmitOptions& options_;
  std::vector<std::string> lines_;
};

}  // namespace

void Emit(const Parsed& parsed, const EmitOptions& options, std::string& out) {
  Emitter e(options, parsed.line_count);
  e.Node(*parsed.root, true);
  e.Finish(out);
}

}  // namespace vorn::indent::internal
