// Walking the tree: text, actions and their printing, if/with/range, calls
// of other templates, the depth limit and the error form.
#include <memory>

#include "platform/format/format.h"
#include "platform/format/strconv.h"
#include "platform/template/stack.h"
#include "platform/template/state.h"
#include "platform/template/values.h"

namespace vorn::tmpl {

namespace {

// Walks a parsed template and appends its output as it goes. ExecuteTree builds a State, Start
// binds `$` to the data, and Walk then recurses over the nodes, sending each kind to its own
// method. Variables live on one stack: bodies note its height with Mark and cut back to it with
// Pop, and frame_ hides the caller's variables from a called template. Errors travel as ExecError
// up to ExecuteTree, which returns them as an Error; text already appended stays in the output.
thread_local int exec_depth = 0;

// Template calls and nested bodies, counted per thread.
class DepthGuard {
 public:
  explicit DepthGuard(State& s) {
    if (++exec_depth > kMaxExecDepth || StackNearlyExhausted()) {
      // A constructor that throws gets no destructor call, so the count is taken back here.
      // Otherwise each refusal would lower the thread's limit for good.
      --exec_depth;
      s.Errorf("exceeded maximum template depth (" + std::to_string(kMaxExecDepth) + ")");
    }
  }
  ~DepthGuard() { --exec_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

// Scratch texts for chained filters, reused across executions of a thread.
// Taken and given back in stack order, so re-entrant use is safe.
class Scratch {
 public:
  Scratch() {
    auto& pool = Pool();
    // The pool grows only when the nesting is deeper than before. It holds pointers, so growth
    // does not move the strings that outer users still refer to.
    if (Top() == pool.size()) pool.push_back(std::make_unique<std::string>());
    s_ = pool[Top()++].get();
    s_->clear();
  }
  // The string stays in the pool for the next user; only the top moves down.
  ~Scratch() { --Top(); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string& str() { return *s_; }

 private:
  static std::vector<std::unique_ptr<std::string>>& Pool() {
    thread_local std::vector<std::unique_ptr<std::string>> pool;
    return pool;
  }
  static size_t& Top() {
    thread_local size_t top = 0;
    return top;
  }
  std::string* s_;
};

bool IsFilterCommand(const CommandNode& c) {
  // A filter with written arguments does not count, since the direct path has no place for them.
  // It is evaluated as an ordinary command through EvalFilter.
  return c.args.size() == 1 && c.args[0]->type == NodeType::kIdentifier &&
         static_cast<const IdentifierNode&>(*c.args[0]).filter != nullptr;
}

const Filter* FilterOf(const CommandNode& c) {
  // The cast is valid only for a command that IsFilterCommand has accepted.
  return static_cast<const IdentifierNode&>(*c.args[0]).filter;
}

}  // namespace

void State::Errorf(const std::string& message) {
  std::string text = "template: ";
  // No node is current before the walk begins, as when Start exceeds the depth limit, so only the
  // template's name can be given.
  if (node_ == nullptr) {
    text += std::string(name_) + ": " + message;
  } else {
    auto [location, context] = ErrorContext(*node_);
    text += location + ": executing " + Quote(name_) + " at <" + context + ">: " + message;
  }
  throw ExecError{std::move(text)};
}

void State::Start(const Value& data, const Tree& tree) {
  DepthGuard guard(*this);
  // The caller keeps data alive, unchanged, for the whole execution.
  Value root = Value::Borrow(data);
  Push("$", Pass(root));
  frame_ = 0;
  Walk(root, tree.root());
}

const Value& State::VarValue(std::string_view name) {
  // Searching from the top lets an inner declaration hide an outer one. With 3 variables and
  // frame_ at 1, indexes 2 and 1 are tried and 0 stays hidden.
  for (size_t i = vars_.size(); i-- > frame_;) {
    if (vars_[i].name == name) return vars_[i].value;
  }
  Errorf("undefined variable: " + std::string(name));
}

void State::Walk(const Value& dot, const Node* n) {
  At(n);
  switch (n->type) {
    case NodeType::kText:
      out_->append(static_cast<const TextNode*>(n)->text);
      return;
    case NodeType::kAction:
      WalkAction(dot, static_cast<const ActionNode*>(n));
      return;
    case NodeType::kList:
      for (const auto& c : static_cast<const ListNode*>(n)->nodes) Walk(dot, c.get());
      return;
    case NodeType::kIf:
    case NodeType::kWith:
      WalkIfOrWith(dot, static_cast<const BranchNode*>(n));
      return;
    case NodeType::kRange:
      WalkRange(dot, static_cast<const BranchNode*>(n));
      return;
    case NodeType::kTemplate:
      WalkTemplate(dot, static_cast<const TemplateNode*>(n));
      return;
    default:
      Errorf("unknown node: " + n->String());
  }
}

void State::WalkAction(const Value& dot, const ActionNode* n) {
  const PipeNode* pipe = n->pipe.get();
  // Variables declared here persist until the enclosing end.
  if (!pipe->decl.empty()) {
    // An action that declares variables prints nothing.
    EvalPipeline(dot, pipe);
    return;
  }
  // Trailing filters (the escaper's) write straight into the output.
  size_t ncmds = pipe->cmds.size();
  // Counts back over the filters at the end but leaves at least the first command to yield a
  // value. For `.X | f | e1 | e2` with filters e1 and e2, it goes from 4 to 2.
  size_t first_filter = ncmds;
  while (first_filter > 1 && IsFilterCommand(*pipe->cmds[first_filter - 1])) --first_filter;
  if (first_filter == ncmds) {
    Value v = EvalPipeline(dot, pipe);
    PrintValue(n, v);
    return;
  }
  // EvalPipeline is bypassed here, so the position it would have set must be set by hand.
  At(pipe);
  Value v;
  for (size_t i = 0; i < first_filter; ++i) v = EvalCommand(dot, pipe->cmds[i].get(), v);
  ApplyFilters(v, std::span(pipe->cmds).subspan(first_filter));
}

void State::ApplyFilters(const Value& v, std::span<const std::unique_ptr<CommandNode>> filters) {
  // An absent value is not passed on at all.
  std::span<const Value> args;
  if (v.IsValid()) args = std::span<const Value>(&v, 1);
  // filters must not be empty. The first one takes the value, the later ones take the text before
  // them.
  if (filters.size() == 1) {
    FilterOf(*filters[0])->Apply(args, *out_);
    return;
  }
  Scratch a;
  Scratch b;
  std::string* in = &a.str();
  std::string* next = &b.str();
  FilterOf(*filters[0])->Apply(args, *in);
  for (size_t i = 1; i + 1 < filters.size(); ++i) {
    // After a swap, next still holds the text from two steps back. With four filters the text goes
    // into a, then b, then a, and the last filter writes to the output.
    next->clear();
    FilterOf(*filters[i])->ApplyText(*in, *next);
    std::swap(in, next);
  }
  FilterOf(*filters.back())->ApplyText(*in, *out_);
}

void State::PrintValue(const Node* n, const Value& v) {
  At(n);
  const Value* p = &v;
  Value target;
  // A reference whose type has its own text form is printed as it is; following it first would
  // lose that form.
  if (v.kind() == Kind::kPointer && !HasTextForm(v.type())) {
    bool is_nil = false;
    target = Indirect(v, &is_nil);
    p = &target;
  }
  if (p->IsAbsent()) {
    out_->append("<no value>");
    return;
  }
  if (p->kind() == Kind::kString && !HasTextForm(p->type())) {
    out_->append(p->AsString());
    return;
  }
  if (p->kind() == Kind::kFunc && !HasTextForm(p->type())) {
    Errorf("can't print " + n->String() + " of type " + p->type()->name());
  }
  AppendValue(*out_, *p);
}

void State::WalkIfOrWith(const Value& dot, const BranchNode* n) {
  // Marked before the pipeline runs, so that the final Pop also drops the variables declared in
  // the condition. An error skips the Pop, which is harmless as ExecuteTree gives up the State.
  size_t mark = Mark();
  Value val = EvalPipeline(dot, n->pipe.get());
  if (IsTrue(val)) {
    DepthGuard guard(*this);
    // Only `with` moves the dot to the tested value; an else body keeps the old one.
    Walk(n->type == NodeType::kWith ? val : dot, n->list.get());
  } else if (n->else_list) {
    DepthGuard guard(*this);
    Walk(dot, n->else_list.get());
  }
  Pop(mark);
}

void State::WalkRange(const Value& dot, const BranchNode* n) {
  At(n);
  size_t outer = Mark();
  bool is_nil = false;
  Value val = Indirect(EvalPipeline(dot, n->pipe.get()), &is_nil);
  size_t mark = Mark();  // before any variable of the body
  size_t ndecl = n->pipe->decl.size();
  DepthGuard guard(*this);
  bool iterated = false;
  auto one = [&](const Value& index, const Value& elem) {
    // Position 1 is the last variable declared. In `$i, $e`, $e gets the element and $i the index;
    // a single variable gets the element.
    if (ndecl > 0) SetTopVar(1, Pass(elem));
    if (ndecl > 1) SetTopVar(2, Pass(index));
    Walk(elem, n->list.get());
    // Drops what the body declared but keeps the loop variables, which lie below mark.
    Pop(mark);
    iterated = true;
  };
  switch (val.kind()) {
    case Kind::kList:
    case Kind::kArray: {
      if (val.IsBorrowed()) {
        // A list of the data: its elements are borrowed as it is. Index by
        // index all the same.
        const std::vector<Value>* elems = val.ListElems();
        for (size_t i = 0; elems && i < elems->size(); ++i) {
          one(Value::Int(static_cast<int64_t>(i)), Value::Borrow((*elems)[i]));
        }
        break;
      }
      List list = val.AsList();
      // Index by index: the body may change the list.
      for (size_t i = 0; i < list.size(); ++i) {
        Value elem = list[i];
        one(Value::Int(static_cast<int64_t>(i)), elem);
      }
      break;
    }
    case Kind::kMap: {
      Map map = val.AsMap();
      // A copy of the entries: the body may change the map.
      InlineStack<std::pair<Value, Value>, 16> entries;
      for (const auto& [k, v] : map) entries.push_back({k, v});
      for (size_t i = 0; i < entries.size(); ++i) one(entries[i].first, entries[i].second);
      break;
    }
    case Kind::kInvalid:
      break;  // nothing to iterate, like an empty list
    default:
      Errorf("range can't iterate over " + FormatValue(val));
  }
  // Runs for an empty or absent value too, with the dot from outside the range.
  if (!iterated && n->else_list) Walk(dot, n->else_list.get());
  Pop(outer);
}

void State::WalkTemplate(const Value& dot, const TemplateNode* n) {
  At(n);
  // The template is looked up before the pipeline runs, so an unknown name fails without
  // evaluating the argument.
  if (env_.resolver == nullptr) Errorf("template " + Quote(n->name) + " not defined");
  auto [tree, err] = env_.resolver->Resolve(n->name);
  if (err) Errorf(err.message());
  if (!tree) Errorf("template " + Quote(n->name) + " not defined");
  // Variables declared by the pipeline persist.
  Value new_dot = EvalPipeline(dot, n->pipe.get());
  DepthGuard guard(*this);
  // The called template sees only $, set to its dot.
  std::string_view saved_name = name_;
  size_t saved_frame = frame_;
  size_t mark = Mark();
  // Switched only after the pipeline, which must still see the caller's variables and report
  // errors under the caller's name.
  name_ = n->name;
  frame_ = mark;
  Push("$", Pass(new_dot));
  Walk(new_dot, tree->root());
  Pop(mark);
  frame_ = saved_frame;
  name_ = saved_name;
}

Error ExecuteTree(std::string& out, const Tree& tree, std::string_view name, const Value& data,
                  const ExecEnv& env) {
  State s(out, env, name);
  try {
    // Walk reads the root node without a null check, so an empty tree has to be stopped here.
    if (tree.root() == nullptr) s.Errorf(Quote(name) + " is an incomplete or empty template");
    s.Start(data, tree);
  } catch (const ExecError& e) {
    return Error(e.message);
  }
  return Error();
}

}  // namespace vorn::tmpl
