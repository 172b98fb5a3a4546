// Parse trees of the template language.
//
// A Tree is the parse of one template: the text outside definitions, or the
// body of one {{define}} / {{block}}. Nodes own their children. Every node
// keeps the byte offset where it starts and a pointer to the Source it was
// parsed from (parse name and full text), so that error locations (line and
// column) are computed only when an error is reported. Copies of a tree made
// by Copy share its Source.
//
// String() prints a node back as template text, every action on one line
// ({{if .A}}x{{else}}y{{end}}); Dump() prints a compact one-line structure
// for tests (list["x" {{pipe(cmd(field(.A)))}}]).
//
// Trees are not synchronised: they are built by one parse and then only
// read, except by the HTML escaper, which rewrites a tree once, under its
// own lock, before the tree is first executed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace vorn::tmpl {

// The text a tree was parsed from.
struct Source {
  std::string parse_name;  // the name the text was parsed under
  std::string text;
};

enum class NodeType : unsigned char {
  kText,
  kAction,
  kBool,
  kChain,
  kCommand,
  kDot,
  kField,
  kIdentifier,
  kIf,
  kList,
  kNil,
  kNumber,
  kPipe,
  kRange,
  kString,
  kTemplate,
  kVariable,
  kWith,
  kElse,  // only while parsing
  kEnd,   // only while parsing
};

// A function that templates cannot name: the engine calls it through the
// pointer in an IdentifierNode. Used by the HTML escaper for the escaping
// functions it appends to pipelines. It appends text to out and never fails.
class Filter {
 public:
  virtual ~Filter() = default;
  virtual std::string_view name() const = 0;
  // The filtered text of the arguments (the piped value, or none at all).
  virtual void Apply(std::span<const Value> args, std::string& out) const = 0;
  // The filtered text of one plain text (the output of a previous filter).
  virtual void ApplyText(std::string_view text, std::string& out) const = 0;
};

struct Node {
  Node(NodeType t, int p, const Source* s) : type(t), pos(p), src(s) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string String() const;
  std::string Dump() const;
  virtual void WriteText(std::string& out) const = 0;
  virtual void WriteDump(std::string& out) const = 0;
  virtual std::unique_ptr<Node> Clone() const = 0;

  NodeType type;
  int pos;
  const Source* src;
};

template <class T>
std::unique_ptr<T> CloneNode(const T& n) {
  return std::unique_ptr<T>(static_cast<T*>(n.Clone().release()));
}
template <class T>
std::unique_ptr<T> CloneNode(const std::unique_ptr<T>& n) {
  return n ? CloneNode(*n) : nullptr;
}

// Per field name of a chain, the member resolved for the type seen first,
// so that executions neither look the name up nor copy the member again.
// Filled at most once per slot, from any thread.
class MemberCaches {
 public:
  MemberCaches() = default;
  explicit MemberCaches(size_t n);
  ~MemberCaches();
  MemberCaches(const MemberCaches&) = delete;
  MemberCaches& operator=(const MemberCaches&) = delete;
  MemberCaches(MemberCaches&& o) noexcept;
  MemberCaches& operator=(MemberCaches&& o) noexcept;

  // The member named name on type t: the cached one of slot i when it was
  // made for t, else looked up into scratch.
  const Member& Resolve(size_t i, const Type* t, std::string_view name, Member& scratch) const;

 private:
  struct Entry {
    const Type* type;
    Member member;
  };
  size_t n_ = 0;
  std::unique_ptr<std::atomic<Entry*>[]> slots_;
};

struct ListNode : Node {
  ListNode(int p, const Source* s) : Node(NodeType::kList, p, s) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  std::vector<std::unique_ptr<Node>> nodes;
};

struct TextNode : Node {
  TextNode(int p, const Source* s, std::string t)
      : Node(NodeType::kText, p, s), text(std::move(t)) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  std::string text;
};

struct VariableNode;
struct CommandNode;

// A pipeline with its optional declarations: $x := cmd | cmd.
struct PipeNode : Node {
  PipeNode(int p, const Source* s, int l) : Node(NodeType::kPipe, p, s), line(l) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  int line;
  std::vector<std::unique_ptr<VariableNode>> decl;
  std::vector<std::unique_ptr<CommandNode>> cmds;
};

// {{pipeline}}: prints the pipeline's value unless it declares variables.
struct ActionNode : Node {
  ActionNode(int p, const Source* s, int l, std::unique_ptr<PipeNode> pp)
      : Node(NodeType::kAction, p, s), line(l), pipe(std::move(pp)) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  int line;
  std::unique_ptr<PipeNode> pipe;
};

// One command of a pipeline: its operands separated by blanks.
struct CommandNode : Node {
  CommandNode(int p, const Source* s) : Node(NodeType::kCommand, p, s) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  std::vector<std::unique_ptr<Node>> args;
};

// A function name; or, with filter set, one of the engine's own filters.
struct IdentifierNode : Node {
  IdentifierNode(int p, const Source* s, std::string id, const Filter* f = nullptr)
      : Node(NodeType::kIdentifier, p, s), ident(std::move(id)), filter(f) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  std::string ident;
  const Filter* filter;
};

// $x or $x.A.B: ident holds "$x", "A", "B".
struct VariableNode : Node {
  VariableNode(int p, const Source* s, std::vector<std::string> id)
      : Node(NodeType::kVariable, p, s), ident(std::move(id)), caches(ident.size()) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  std::vector<std::string> ident;
  MemberCaches caches;  // slot i for ident[i]
};

struct DotNode : Node {
  DotNode(int p, const Source* s) : Node(NodeType::kDot, p, s) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
};

struct NilNode : Node {
  NilNode(int p, const Source* s) : Node(NodeType::kNil, p, s) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
};

// .A.B: ident holds "A", "B".
struct FieldNode : Node {
  FieldNode(int p, const Source* s, std::vector<std::string> id)
      : Node(NodeType::kField, p, s), ident(std::move(id)), caches(ident.size()) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  std::vector<std::string> ident;
  MemberCaches caches;
};

// (pipeline).A.B, or any other term followed by fields.
struct ChainNode : Node {
  ChainNode(int p, const Source* s, std::unique_ptr<Node> n)
      : Node(NodeType::kChain, p, s), node(std::move(n)) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  // Adds a field token (".A", or ".A.B"); call Finish after the last one.
  void Add(std::string_view field);
  void Finish() { caches = MemberCaches(field.size()); }
  std::unique_ptr<Node> node;
  std::vector<std::string> field;
  MemberCaches caches;
};

struct BoolNode : Node {
  BoolNode(int p, const Source* s, bool b) : Node(NodeType::kBool, p, s), value(b) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  bool value;
};

// A number constant with every reading it allows.
struct NumberNode : Node {
  NumberNode(int p, const Source* s, std::string t)
      : Node(NodeType::kNumber, p, s), text(std::move(t)) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;

  bool is_int = false;
  bool is_uint = false;
  bool is_float = false;
  bool is_complex = false;
  int64_t int64 = 0;
  uint64_t uint64 = 0;
  double float64 = 0;
  double real = 0, imag = 0;  // the complex value
  std::string text;           // as written
  // The value where no type is known: int, float64 or complex128; or the
  // error "TEXT overflows int".
  Value ideal;
  bool ideal_overflows = false;
};

struct StringNode : Node {
  StringNode(int p, const Source* s, std::string q, std::string t)
      : Node(NodeType::kString, p, s), quoted(std::move(q)), text(std::move(t)) {
    value = Value::String(text);
  }
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  std::string quoted;  // as written, with quotes
  std::string text;
  Value value;  // the text as a value, made once
};

// if, range and with.
struct BranchNode : Node {
  BranchNode(NodeType t, int p, const Source* s, int l, std::unique_ptr<PipeNode> pp,
             std::unique_ptr<ListNode> li, std::unique_ptr<ListNode> el)
      : Node(t, p, s),
        line(l),
        pipe(std::move(pp)),
        list(std::move(li)),
        else_list(std::move(el)) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  const char* keyword() const;
  int line;
  std::unique_ptr<PipeNode> pipe;
  std::unique_ptr<ListNode> list;
  std::unique_ptr<ListNode> else_list;  // may be null
};

// {{template "name" pipeline}}
struct TemplateNode : Node {
  TemplateNode(int p, const Source* s, int l, std::string n, std::unique_ptr<PipeNode> pp)
      : Node(NodeType::kTemplate, p, s), line(l), name(std::move(n)), pipe(std::move(pp)) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  int line;
  std::string name;
  std::unique_ptr<PipeNode> pipe;  // may be null
};

// {{else}} and {{end}}: seen only by the parser.
struct ElseNode : Node {
  ElseNode(int p, const Source* s, int l) : Node(NodeType::kElse, p, s), line(l) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
  int line;
};
struct EndNode : Node {
  EndNode(int p, const Source* s) : Node(NodeType::kEnd, p, s) {}
  void WriteText(std::string& out) const override;
  void WriteDump(std::string& out) const override;
  std::unique_ptr<Node> Clone() const override;
};

class Tree {
 public:
  Tree(std::string name, std::shared_ptr<const Source> source, std::unique_ptr<ListNode> root)
      : name_(std::move(name)), source_(std::move(source)), root_(std::move(root)) {}

  const std::string& name() const { return name_; }
  const std::string& parse_name() const { return source_->parse_name; }
  const std::shared_ptr<const Source>& source() const { return source_; }
  ListNode* root() const { return root_.get(); }

  // A deep copy under another name, sharing the source text.
  std::shared_ptr<Tree> Copy(std::string name) const;
  // Nothing but blanks, tabs, CR and LF in text, and no actions.
  bool IsEmpty() const;
  std::string String() const;

  // A word that a layer built on this engine keeps with the tree (the HTML
  // escaper's record that the tree is escaped, and its output context).
  // Zero until set; readable from any thread.
  uint64_t annotation() const { return annotation_.load(std::memory_order_acquire); }
  void set_annotation(uint64_t a) const { annotation_.store(a, std::memory_order_release); }

 private:
  std::string name_;
  std::shared_ptr<const Source> source_;
  std::unique_ptr<ListNode> root_;
  mutable std::atomic<uint64_t> annotation_{0};
};

// Whether a list holds nothing but white-space text.
bool IsEmptyList(const ListNode* list);

// Where a node stands: "PARSENAME:LINE:COL", and the node's text cut to its
// first 20 characters followed by "..." when longer.
std::pair<std::string, std::string> ErrorContext(const Node& n);

}  // namespace vorn::tmpl
