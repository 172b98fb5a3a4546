// Internal to the executor: the state of one execution, shared by
// exec.cpp (walking the tree, control structures, printing) and eval.cpp
// (pipelines, commands, fields, calls and argument conversion).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/template/exec.h"

namespace vorn::tmpl {

// Thrown inside one execution and caught where it began.
struct ExecError {
  std::string message;
};

// A stack with inline room for the first N elements; never moves them.
template <class T, size_t N>
class InlineStack {
 public:
  size_t size() const { return size_; }
  T& operator[](size_t i) { return i < N ? inline_[i] : spill_[i - N]; }
  void push_back(T v) {
    if (size_ < N) {
      inline_[size_] = std::move(v);
    } else {
      spill_.push_back(std::move(v));
    }
    ++size_;
  }
  void truncate(size_t n) {
    while (size_ > n) {
      --size_;
      if (size_ < N) {
        inline_[size_] = T();
      } else {
        spill_.pop_back();
      }
    }
  }

 private:
  std::array<T, N> inline_{};
  std::vector<T> spill_;
  size_t size_ = 0;
};

// Contiguous room for n values, on the stack when few.
class ArgBuffer {
 public:
  explicit ArgBuffer(size_t n) : n_(n) {
    if (n > small_.size()) {
      big_.resize(n);
      data_ = big_.data();
    } else {
      data_ = small_.data();
    }
  }
  Value& operator[](size_t i) { return data_[i]; }
  std::span<const Value> span() const { return {data_, n_}; }

 private:
  std::array<Value, 8> small_;
  std::vector<Value> big_;
  Value* data_;
  size_t n_;
};

// A field result before the pipeline unwraps it: an empty slot of type
// "any" (a holder) is not the same receiver as an absent value.
struct Held {
  Value value;
  bool nil_holder = false;
};

using Args = std::span<const std::unique_ptr<Node>>;

// What a call runs: a function value or a record's method.
struct Callee {
  const Signature* sig = nullptr;
  const FuncObject* func = nullptr;
  const Method* method = nullptr;
  Value self;  // the receiver of a method
};

class State {
 public:
  State(std::string& out, const ExecEnv& env, std::string_view name)
      : out_(&out), env_(env), name_(name) {}

  void Start(const Value& data, const Tree& tree);

  // exec.cpp
  void Walk(const Value& dot, const Node* n);
  [[noreturn]] void Errorf(const std::string& message);
  void At(const Node* n) { node_ = n; }

  // eval.cpp
  Value EvalPipeline(const Value& dot, const PipeNode* pipe);
  Value EvalCommand(const Value& dot, const CommandNode* cmd, const Value& final);
  Value EvalArg(const Value& dot, const Type* typ, const Node* n);

 private:
  struct Var {
    std::string_view name;
    Value value;
  };

  // exec.cpp
  void WalkAction(const Value& dot, const ActionNode* n);
  void WalkIfOrWith(const Value& dot, const BranchNode* n);
  void WalkRange(const Value& dot, const BranchNode* n);
  void WalkTemplate(const Value& dot, const TemplateNode* n);
  void PrintValue(const Node* n, const Value& v);
  void ApplyFilters(const Value& v, std::span<const std::unique_ptr<CommandNode>> filters);
  void Push(std::string_view name, Value v) { vars_.push_back(Var{name, std::move(v)}); }
  size_t Mark() const { return vars_.size(); }
  void Pop(size_t mark) { vars_.truncate(mark); }
  void SetTopVar(size_t n, Value v) { vars_[vars_.size() - n].value = std::move(v); }
  const Value& VarValue(std::string_view name);

  // eval.cpp
  void NotAFunction(Args args, const Value& final);
  Value EvalFieldNode(const Value& dot, const FieldNode* field, Args args, const Value& final);
  Value EvalChainNode(const Value& dot, const ChainNode* chain, Args args, const Value& final);
  Value EvalVariableNode(const Value& dot, const VariableNode* v, Args args, const Value& final);
  Value EvalFunction(const Value& dot, const IdentifierNode* id, const Node* cmd, Args args,
                     const Value& final);
  Value EvalFilter(const Value& dot, const IdentifierNode* id, Args args, const Value& final);
  Value EvalFieldChain(const Value& dot, const Value& receiver, const Node* node,
                       std::span<const std::string> ident, const MemberCaches& caches,
                       size_t first_slot, Args args, const Value& final);
  Held EvalField(const Value& dot, const std::string& name, const Node* node, Args args,
                 const Value& final, const Held& receiver, const MemberCaches& caches, size_t slot);
  Value EvalCall(const Value& dot, const Callee& callee, const Node* node, std::string_view name,
                 Args args, const Value& final);
  Value ValidateType(Value value, const Type* typ);
  Value EvalEmptyInterface(const Node* n);
  Value IdealConstant(const NumberNode* n);

  std::string* out_;
  const ExecEnv& env_;
  std::string_view name_;  // the template being executed
  const Node* node_ = nullptr;
  InlineStack<Var, 16> vars_;
  size_t frame_ = 0;  // first variable of the current template
};

}  // namespace vorn::tmpl
