/*
 * Implements the syntax tree of a template: printing it as template text or as a structural dump,
 * deep copying, emptiness tests, error locations, and a lock-free cache of member lookups.
 * Printing appends to one string handed down the tree, and each parent writes the punctuation
 * around its children. Clone rebuilds a node from its own data and clones its children, so a
 * copied tree shares no nodes with the original. Only the member cache coordinates threads; its
 * slots are filled during lookups on a const object.
 */
#include "platform/template/node.h"

#include "platform/format/strconv.h"
#include "platform/unicode/unicode.h"

namespace vorn::tmpl {

std::string Node::String() const {
  std::string out;
  WriteText(out);
  return out;
}

std::string Node::Dump() const {
  std::string out;
  WriteDump(out);
  return out;
}

// ---- member caches ----

MemberCaches::MemberCaches(size_t n) : n_(n) {
  // Without slots the array stays null, and the i < n_ test in Resolve sends each call to a plain
  // lookup.
  if (n == 0) return;
  slots_ = std::make_unique<std::atomic<Entry*>[]>(n);
  // Null marks a slot that has not been filled yet.
  for (size_t i = 0; i < n; ++i) slots_[i].store(nullptr, std::memory_order_relaxed);
}

MemberCaches::~MemberCaches() {
  // The array owns only the pointers, so the entries are freed by hand. Relaxed loads are enough
  // provided no thread is still in Resolve or using a member it returned.
  for (size_t i = 0; i < n_; ++i) delete slots_[i].load(std::memory_order_relaxed);
}

// The source's count drops to 0, so its destructor doesn't walk the array that has moved away.
MemberCaches::MemberCaches(MemberCaches&& o) noexcept
    : n_(std::exchange(o.n_, 0)), slots_(std::move(o.slots_)) {}

MemberCaches& MemberCaches::operator=(MemberCaches&& o) noexcept {
  // On self-assignment the loop below would free the entries that are to be kept.
  if (this != &o) {
    for (size_t i = 0; i < n_; ++i) delete slots_[i].load(std::memory_order_relaxed);
    n_ = std::exchange(o.n_, 0);
    slots_ = std::move(o.slots_);
  }
  return *this;
}

// Looks up name in t, with slot i as a cache of one entry. The first type to reach the slot keeps
// it; other types are looked up into scratch on each call. Only the type is compared, so a slot
// must be used for one name throughout. A published entry is not replaced, so a cached result
// stays valid until its owner is destroyed or assigned to; otherwise the result is scratch itself,
// which the caller must keep alive.
const Member& MemberCaches::Resolve(size_t i, const Type* t, std::string_view name,
                                    Member& scratch) const {
  if (i < n_) {
    // Pairs with the release in the exchange below: whoever sees the pointer also sees a complete
    // entry.
    Entry* e = slots_[i].load(std::memory_order_acquire);
    if (e != nullptr) {
      if (e->type == t) return e->member;
    } else {
      auto* fresh = new Entry{t, t->Lookup(name)};
      Entry* expected = nullptr;
      // Two threads may both find the slot empty and build an entry, but one exchange wins. The
      // loser receives the winner's pointer in expected, with acquire ordering, then frees its own
      // entry and uses the winner's if the type fits.
      if (slots_[i].compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
        return fresh->member;
      }
      delete fresh;
      if (expected->type == t) return expected->member;
    }
  }
  scratch = t->Lookup(name);
  return scratch;
}

// ---- text and dump forms ----

namespace {

// Separators go only between parts: {"$x", "A"} with '.' gives "$x.A".
void WriteJoined(std::string& out, const std::vector<std::string>& parts, char sep) {
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
}

}  // namespace

// Adds no separator, since the blanks between actions are in the text nodes themselves.
void ListNode::WriteText(std::string& out) const {
  for (const auto& n : nodes) n->WriteText(out);
}
void ListNode::WriteDump(std::string& out) const {
  out += "list[";
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) out += ' ';
    nodes[i]->WriteDump(out);
  }
  out += ']';
}

void TextNode::WriteText(std::string& out) const { out += text; }
void TextNode::WriteDump(std::string& out) const { out += Quote(text); }

// Variables are parted by commas and commands by bars, as in "$i, $x := .A | f".
void PipeNode::WriteText(std::string& out) const {
  if (!decl.empty()) {
    for (size_t i = 0; i < decl.size(); ++i) {
      if (i > 0) out += ", ";
      decl[i]->WriteText(out);
    }
    out += " := ";
  }
  for (size_t i = 0; i < cmds.size(); ++i) {
    if (i > 0) out += " | ";
    cmds[i]->WriteText(out);
  }
}
void PipeNode::WriteDump(std::string& out) const {
  out += "pipe(";
  for (size_t i = 0; i < decl.size(); ++i) {
    if (i > 0) out += ' ';
    // Variables appear in text form even in the dump: "pipe($x := cmd(num(1)))".
    decl[i]->WriteText(out);
  }
  if (!decl.empty()) out += " := ";
  for (size_t i = 0; i < cmds.size(); ++i) {
    if (i > 0) out += " | ";
    cmds[i]->WriteDump(out);
  }
  out += ')';
}

void ActionNode::WriteText(std::string& out) const {
  // The default braces are written even if the template was read with other delimiters.
  out += "{{";
  pipe->WriteText(out);
  out += "}}";
}
void ActionNode::WriteDump(std::string& out) const {
  out += "{{";
  pipe->WriteDump(out);
  out += "}}";
}

void CommandNode::WriteText(std::string& out) const {
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ' ';
    // A pipeline doesn't write its own parentheses, so they are put back here; without them "f (g
    // 1)" would print as "f g 1".
    if (args[i]->type == NodeType::kPipe) {
      out += '(';
      args[i]->WriteText(out);
      out += ')';
    } else {
      args[i]->WriteText(out);
    }
  }
}
void CommandNode::WriteDump(std::string& out) const {
  out += "cmd(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ' ';
    args[i]->WriteDump(out);
  }
  out += ')';
}

void IdentifierNode::WriteText(std::string& out) const { out += ident; }
void IdentifierNode::WriteDump(std::string& out) const {
  // The text form doesn't show the filter flag; only the dump tells the two apart.
  out += filter ? "filter(" : "func(";
  out += ident;
  out += ')';
}

void VariableNode::WriteText(std::string& out) const { WriteJoined(out, ident, '.'); }
void VariableNode::WriteDump(std::string& out) const {
  out += "var(";
  WriteText(out);
  out += ')';
}

void DotNode::WriteText(std::string& out) const { out += '.'; }
void DotNode::WriteDump(std::string& out) const { out += "dot"; }

void NilNode::WriteText(std::string& out) const { out += "nil"; }
void NilNode::WriteDump(std::string& out) const { out += "nil"; }

// Each name gets a leading dot, unlike in VariableNode: {"A", "B"} gives ".A.B".
void FieldNode::WriteText(std::string& out) const {
  for (const auto& id : ident) {
    out += '.';
    out += id;
  }
}
void FieldNode::WriteDump(std::string& out) const {
  out += "field(";
  WriteText(out);
  out += ')';
}

// Appends the names of a token that starts with a dot; any other token, an empty one included, is
// ignored.
void ChainNode::Add(std::string_view f) {
  if (f.empty() || f[0] != '.') return;
  f.remove_prefix(1);
  // A token ".A.B" holds two fields.
  while (true) {
    // ".A.B" has become "A.B": the dot at 1 yields "A" and leaves "B". There find returns npos,
    // which makes substr take the whole rest and then ends the loop.
    size_t dot = f.find('.');
    field.emplace_back(f.substr(0, dot));
    if (dot == std::string_view::npos) break;
    f.remove_prefix(dot + 1);
  }
}
void ChainNode::WriteText(std::string& out) const {
  // Parentheses matter here as in CommandNode: "(f 1).A" selects from the result of the call,
  // while "f 1.A" would not.
  if (node->type == NodeType::kPipe) {
    out += '(';
    node->WriteText(out);
    out += ')';
  } else {
    node->WriteText(out);
  }
  for (const auto& f : field) {
    out += '.';
    out += f;
  }
}
void ChainNode::WriteDump(std::string& out) const {
  out += "chain(";
  node->WriteDump(out);
  for (const auto& f : field) {
    out += '.';
    out += f;
  }
  out += ')';
}

void BoolNode::WriteText(std::string& out) const { out += value ? "true" : "false"; }
void BoolNode::WriteDump(std::string& out) const {
  out += "bool(";
  WriteText(out);
  out += ')';
}

// Prints the stored spelling and not the parsed value, so 0x10 stays 0x10.
void NumberNode::WriteText(std::string& out) const { out += text; }
void NumberNode::WriteDump(std::string& out) const {
  out += "num(";
  out += text;
  out += ')';
}

void StringNode::WriteText(std::string& out) const { out += quoted; }
void StringNode::WriteDump(std::string& out) const {
  out += "str(";
  out += quoted;
  out += ')';
}

// Any type other than if and range reads as "with".
const char* BranchNode::keyword() const {
  switch (type) {
    case NodeType::kIf:
      return "if";
    case NodeType::kRange:
      return "range";
    default:
      return "with";
  }
}
void BranchNode::WriteText(std::string& out) const {
  out += "{{";
  out += keyword();
  out += ' ';
  pipe->WriteText(out);
  out += "}}";
  list->WriteText(out);
  // A missing else branch is a null list. An empty list is a different thing and still prints
  // "{{else}}".
  if (else_list) {
    out += "{{else}}";
    else_list->WriteText(out);
  }
  out += "{{end}}";
}
void BranchNode::WriteDump(std::string& out) const {
  out += keyword();
  out += '(';
  pipe->WriteDump(out);
  out += ' ';
  list->WriteDump(out);
  if (else_list) {
    out += " else ";
    else_list->WriteDump(out);
  }
  out += ')';
}

void TemplateNode::WriteText(std::string& out) const {
  out += "{{template ";
  // The name is quoted afresh, whereas StringNode prints the quoted form it has stored.
  out += Quote(name);
  if (pipe) {
    out += ' ';
    pipe->WriteText(out);
  }
  out += "}}";
}
void TemplateNode::WriteDump(std::string& out) const {
  out += "template(";
  out += Quote(name);
  if (pipe) {
    out += ' ';
    pipe->WriteDump(out);
  }
  out += ')';
}

void ElseNode::WriteText(std::string& out) const { out += "{{else}}"; }
void ElseNode::WriteDump(std::string& out) const { out += "else"; }
void EndNode::WriteText(std::string& out) const { out += "{{end}}"; }
void EndNode::WriteDump(std::string& out) const { out += "end"; }

// ---- copies ----

std::unique_ptr<Node> ListNode::Clone() const {
  // Passing on pos and src lets ErrorContext place a copied node where the original stood.
  auto n = std::make_unique<ListNode>(pos, src);
  n->nodes.reserve(nodes.size());
  for (const auto& c : nodes) n->nodes.push_back(c->Clone());
  return n;
}
std::unique_ptr<Node> TextNode::Clone() const { return std::make_unique<TextNode>(pos, src, text); }
std::unique_ptr<Node> PipeNode::Clone() const {
  auto n = std::make_unique<PipeNode>(pos, src, line);
  for (const auto& d : decl) n->decl.push_back(CloneNode(*d));
  for (const auto& c : cmds) n->cmds.push_back(CloneNode(*c));
  return n;
}
std::unique_ptr<Node> ActionNode::Clone() const {
  return std::make_unique<ActionNode>(pos, src, line, CloneNode(*pipe));
}
std::unique_ptr<Node> CommandNode::Clone() const {
  auto n = std::make_unique<CommandNode>(pos, src);
  for (const auto& a : args) n->args.push_back(a->Clone());
  return n;
}
std::unique_ptr<Node> IdentifierNode::Clone() const {
  return std::make_unique<IdentifierNode>(pos, src, ident, filter);
}
std::unique_ptr<Node> VariableNode::Clone() const {
  return std::make_unique<VariableNode>(pos, src, ident);
}
std::unique_ptr<Node> DotNode::Clone() const { return std::make_unique<DotNode>(pos, src); }
std::unique_ptr<Node> NilNode::Clone() const { return std::make_unique<NilNode>(pos, src); }
std::unique_ptr<Node> FieldNode::Clone() const {
  return std::make_unique<FieldNode>(pos, src, ident);
}
std::unique_ptr<Node> ChainNode::Clone() const {
  auto n = std::make_unique<ChainNode>(pos, src, node->Clone());
  // The names are already split, so they are copied directly and not through Add. Finish runs
  // last, once the fields are in place.
  n->field = field;
  n->Finish();
  return n;
}
std::unique_ptr<Node> BoolNode::Clone() const {
  return std::make_unique<BoolNode>(pos, src, value);
}
std::unique_ptr<Node> NumberNode::Clone() const {
  auto n = std::make_unique<NumberNode>(pos, src, text);
  // The constructor gets only the text; the flags and values are copied one by one, so a field
  // added to NumberNode needs a line here as well.
  n->is_int = is_int;
  n->is_uint = is_uint;
  n->is_float = is_float;
  n->is_complex = is_complex;
  n->int64 = int64;
  n->uint64 = uint64;
  n->float64 = float64;
  n->real = real;
  n->imag = imag;
  n->ideal = ideal;
  n->ideal_overflows = ideal_overflows;
  return n;
}
std::unique_ptr<Node> StringNode::Clone() const {
  return std::make_unique<StringNode>(pos, src, quoted, text);
}
std::unique_ptr<Node> BranchNode::Clone() const {
  // One class serves if, range and with, so the type is passed on. The else list may be null and
  // is therefore handed over as a pointer, not dereferenced like the other two.
  return std::make_unique<BranchNode>(type, pos, src, line, CloneNode(*pipe), CloneNode(*list),
                                      CloneNode(else_list));
}
std::unique_ptr<Node> TemplateNode::Clone() const {
  // The pipeline is optional, so the pointer itself is passed, null or not.
  return std::make_unique<TemplateNode>(pos, src, line, name, CloneNode(pipe));
}
std::unique_ptr<Node> ElseNode::Clone() const { return std::make_unique<ElseNode>(pos, src, line); }
std::unique_ptr<Node> EndNode::Clone() const { return std::make_unique<EndNode>(pos, src); }

// ---- trees ----

std::shared_ptr<Tree> Tree::Copy(std::string name) const {
  // The copy takes the new name but keeps the source; a tree without a root stays without one.
  return std::make_shared<Tree>(std::move(name), source_, root_ ? CloneNode(*root_) : nullptr);
}

namespace {

// True for an empty string too. The set matches the blanks that trim markers remove.
bool IsBlankText(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace

// Tells whether a list holds nothing but blank text. Null counts as empty and nested lists are
// searched, while a node of any other kind counts as content, even an action that would print
// nothing.
bool IsEmptyList(const ListNode* list) {
  if (list == nullptr) return true;
  for (const auto& n : list->nodes) {
    switch (n->type) {
      case NodeType::kText:
        // The type tag names the concrete class, which is what makes the static casts here valid.
        if (!IsBlankText(static_cast<const TextNode&>(*n).text)) return false;
        break;
      case NodeType::kList:
        if (!IsEmptyList(static_cast<const ListNode*>(n.get()))) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

bool Tree::IsEmpty() const { return IsEmptyList(root_.get()); }

std::string Tree::String() const { return root_ ? root_->String() : std::string(); }

// Returns "name:line:column" and a shortened text of the node, for use in error messages. The
// location stays empty for a node without a source.
std::pair<std::string, std::string> ErrorContext(const Node& n) {
  std::string location;
  if (n.src != nullptr) {
    std::string_view text = n.src->text;
    // Clamped so that a position past the end gives the end of the text and not a column outside
    // it.
    size_t pos = std::min(static_cast<size_t>(n.pos), text.size());
    std::string_view before = text.substr(0, pos);
    size_t nl = before.rfind('\n');
    size_t col = nl == std::string_view::npos ? pos : pos - (nl + 1);
    size_t line = 1;
    for (char c : before) line += c == '\n';
    location = n.src->parse_name + ":" + std::to_string(line) + ":" + std::to_string(col);
  }
  std::string context = n.String();
  // The limit is 20 bytes, but the cut falls after 20 whole characters, so a multi-byte one is not
  // split.
  if (context.size() > 20) {
    size_t cut = 0;
    for (int i = 0; i < 20 && cut < context.size(); ++i) {
      cut += static_cast<size_t>(unicode::DecodeRune(std::string_view(context).substr(cut)).width);
    }
    context = context.substr(0, cut) + "...";
  }
  return {location, context};
}

}  // namespace vorn::tmpl
