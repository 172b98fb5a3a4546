/*
 * Rewrites an action's pipeline so that it applies a given sequence of escapers, reusing escaping
 * calls already in it. EnsurePipelineContains leaves the pipeline alone if its trailing commands
 * hold the whole sequence. Otherwise it builds a new command list, with missing escapers placed
 * before the command that matches a later one and the rest at the end. The trailing commands and
 * the added ones pass through AppendCmd, which drops a command that is redundant after its
 * predecessor.
 */
#include "platform/htmltemplate/pipeline.h"

#include <string_view>

namespace vorn::htmltmpl {

namespace {

using tmpl::CommandNode;
using tmpl::IdentifierNode;
using tmpl::NodeType;

// The name a function is compared under: html for the HTML escapers,
// urlquery for the URL ones.
std::string_view Canonical(std::string_view name) {
  if (name == "_esc_attr" || name == "_esc_html" || name == "_esc_nospace" ||
      name == "_esc_rcdata") {
    return "html";
  }
  if (name == "_esc_urlescape" || name == "_esc_urlnorm") return "urlquery";
  return name;
}

// Both sides are made canonical, so html in a template matches an escaper named _esc_attr as well
// as one named _esc_html.
bool Matches(Esc e, std::string_view name) {
  return Canonical(FilterFor(e)->name()) == Canonical(name);
}

// The names a command goes by: its function, or the fields of a field or
// chain command.
std::vector<std::string_view> Names(const CommandNode& c) {
  // The views point into the nodes of c and are valid only while those live. An empty result
  // matches no escaper.
  std::vector<std::string_view> names;
  if (c.args.empty()) return names;
  const tmpl::Node* first = c.args[0].get();
  switch (first->type) {
    case NodeType::kIdentifier:
      names.push_back(static_cast<const IdentifierNode*>(first)->ident);
      break;
    case NodeType::kField:
      for (const auto& f : static_cast<const tmpl::FieldNode*>(first)->ident) names.push_back(f);
      break;
    case NodeType::kChain:
      for (const auto& f : static_cast<const tmpl::ChainNode*>(first)->field) names.push_back(f);
      break;
    default:
      break;
  }
  return names;
}

bool AnyMatches(Esc e, const CommandNode& c) {
  for (std::string_view n : Names(c)) {
    if (Matches(e, n)) return true;
  }
  return false;
}

const tmpl::Filter* FilterOfCommand(const CommandNode& c) {
  if (c.args.empty() || c.args[0]->type != NodeType::kIdentifier) return nullptr;
  return static_cast<const IdentifierNode*>(c.args[0].get())->filter;
}

// Whether the escaper b adds nothing after the escaper a.
bool Redundant(Esc a, Esc b) {
  // The order counts: kURLNormalize is redundant after kURLEscape, but not the other way round.
  switch (a) {
    case Esc::kComment:
      return b == Esc::kAttr || b == Esc::kNoSpace || b == Esc::kHTML;
    case Esc::kCSS:
    case Esc::kJSRegexp:
    case Esc::kJSStr:
      return b == Esc::kAttr;
    case Esc::kURLEscape:
      return b == Esc::kURLNormalize;
    default:
      return false;
  }
}

// Takes ownership of cmd; a redundant one is destroyed here instead of added. Only the last
// command is compared, since its output is what cmd receives.
void AppendCmd(std::vector<std::unique_ptr<CommandNode>>& cmds, std::unique_ptr<CommandNode> cmd) {
  if (!cmds.empty()) {
    Esc last, next;
    if (EscOf(FilterOfCommand(*cmds.back()), &last) && EscOf(FilterOfCommand(*cmd), &next) &&
        Redundant(last, next)) {
      return;
    }
  }
  cmds.push_back(std::move(cmd));
}

// The identifier carries both the name and the filter, so Names and FilterOfCommand treat the new
// command like one written in the template.
std::unique_ptr<CommandNode> FilterCommand(Esc e, int pos, const tmpl::Source* src) {
  auto cmd = std::make_unique<CommandNode>(pos, src);
  const tmpl::Filter* f = FilterFor(e);
  cmd->args.push_back(std::make_unique<IdentifierNode>(pos, src, std::string(f->name()), f));
  return cmd;
}

}  // namespace

void EnsurePipelineContains(tmpl::PipeNode* pipe, const std::vector<Esc>& escs) {
  if (escs.empty()) return;
  auto& cmds = pipe->cmds;
  // The trailing run: the commands after the first that is not a call.
  size_t start = 0;
  for (size_t i = 0; i < cmds.size(); ++i) {
    const auto& args = cmds[i]->args;
    if (args.empty() || args[0]->type != NodeType::kIdentifier) {
      start = i + 1;
      break;
    }
  }
  // Already there, in order?
  size_t dups = 0;
  // dups counts the escapers found so far, in order; other commands may stand between them. The
  // index stays in range because the function returns once the count reaches the size.
  for (size_t i = start; i < cmds.size(); ++i) {
    if (AnyMatches(escs[dups], *cmds[i])) {
      if (++dups == escs.size()) return;
    }
  }
  std::vector<std::unique_ptr<CommandNode>> out;
  out.reserve(cmds.size() + escs.size());
  for (size_t i = 0; i < start; ++i) out.push_back(std::move(cmds[i]));
  size_t next = 0;  // escs[next..] are still to be placed
  for (size_t i = start; i < cmds.size(); ++i) {
    int pos = cmds[i]->args.empty() ? cmds[i]->pos : cmds[i]->args[0]->pos;
    // With three escapers and a command that matches the third, the first two are inserted before
    // the command and next becomes 3. Without a match next stays and the command is just carried
    // over.
    for (size_t k = next; k < escs.size(); ++k) {
      if (AnyMatches(escs[k], *cmds[i])) {
        for (size_t m = next; m < k; ++m) AppendCmd(out, FilterCommand(escs[m], pos, pipe->src));
        next = k + 1;
        break;
      }
    }
    // The move has to come last, as the position and the names above are read from cmds[i].
    AppendCmd(out, std::move(cmds[i]));
  }
  for (size_t k = next; k < escs.size(); ++k) {
    AppendCmd(out, FilterCommand(escs[k], pipe->pos, pipe->src));
  }
  cmds = std::move(out);
}

}  // namespace vorn::htmltmpl
