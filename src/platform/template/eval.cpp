// Evaluating pipelines: commands, fields and map keys, variables, function
// and method calls, and the conversion of arguments to parameter types.
#include <exception>

#include "platform/format/format.h"
#include "platform/format/strconv.h"
#include "platform/template/state.h"
#include "platform/template/values.h"

namespace vorn::tmpl {

namespace {

// Evaluates a pipeline node to a Value. EvalPipeline runs the commands from left to right and
// hands each result to the next as `final`, where an invalid Value means that nothing was piped
// in. EvalCommand picks the evaluator by the command's first word: fields, chains and variables
// with fields go through EvalFieldChain to EvalField, while functions and methods meet in
// EvalCall, which fits arguments to parameters with EvalArg and ValidateType. Each evaluator calls
// At before it can fail, because Errorf takes the error's location from that node. Errorf throws,
// so control does not pass it.
bool KeyTakesText(const Type* key) { return key == types::String() || key == types::Any(); }

// The receiver of a member lookup: through references, except that a
// reference to a record stays one (the record's methods take it as it is).
Value Receiver(const Value& v, bool* is_nil) {
  *is_nil = false;
  Value r = Pass(v);
  while (r.kind() == Kind::kPointer) {
    if (r.IsNil()) {
      *is_nil = true;
      // r is left as the nil pointer itself. The caller must test is_nil before it looks up
      // members or calls Elem.
      break;
    }
    if (r.type()->elem() && r.type()->elem()->kind() == Kind::kRecord) break;
    r = r.Elem();
  }
  return r;
}

}  // namespace

// num_results counts the error as well, so the accepted shapes are a value alone (1) or a value
// plus an error (2). A function whose single result is an error is let through separately in
// EvalCall.
bool GoodSignature(const Signature& sig) {
  return (sig.num_results == 1 && !sig.returns_error) ||
         (sig.num_results == 2 && sig.returns_error);
}

Value State::EvalPipeline(const Value& dot, const PipeNode* pipe) {
  // A missing pipeline gives an invalid Value rather than an error.
  if (pipe == nullptr) return Value();
  At(pipe);
  Value value;
  for (const auto& cmd : pipe->cmds) value = EvalCommand(dot, cmd.get(), value);
  // Declaration happens after the last command, so a pipeline cannot see the variables it
  // declares. With two names both get the whole value, and WalkRange then overwrites them on each
  // round.
  for (const auto& v : pipe->decl) Push(v->ident[0], Pass(value));
  return value;
}

void State::NotAFunction(Args args, const Value& final) {
  // args[0] is the command word itself, so only a size above 1 means a written argument. EvalArg
  // passes empty args with an invalid final, and then neither test holds and args[0] is not read.
  if (args.size() > 1 || final.IsValid()) {
    Errorf("can't give argument to non-function " + args[0]->String());
  }
}

Value State::EvalCommand(const Value& dot, const CommandNode* cmd, const Value& final) {
  // A command must have at least one word, since args[0] is read without a check.
  const Node* first = cmd->args[0].get();
  Args args(cmd->args);
  switch (first->type) {
    case NodeType::kField:
      return EvalFieldNode(dot, static_cast<const FieldNode*>(first), args, final);
    case NodeType::kChain:
      return EvalChainNode(dot, static_cast<const ChainNode*>(first), args, final);
    case NodeType::kIdentifier:
      return EvalFunction(dot, static_cast<const IdentifierNode*>(first), cmd, args, final);
    case NodeType::kPipe:
      // A parenthesised pipeline takes no arguments.
      NotAFunction(args, final);
      return EvalPipeline(dot, static_cast<const PipeNode*>(first));
    case NodeType::kVariable:
      return EvalVariableNode(dot, static_cast<const VariableNode*>(first), args, final);
    default:
      break;
  }
  // The evaluators chosen above record their own position; the literals below have none, so it is
  // set here before any error.
  At(first);
  NotAFunction(args, final);
  switch (first->type) {
    case NodeType::kBool:
      return Value::Bool(static_cast<const BoolNode*>(first)->value);
    case NodeType::kDot:
      return Pass(dot);
    case NodeType::kNil:
      Errorf("nil is not a command");
    case NodeType::kNumber:
      return IdealConstant(static_cast<const NumberNode*>(first));
    case NodeType::kString:
      return static_cast<const StringNode*>(first)->value;
    default:
      break;
  }
  Errorf("can't evaluate command " + Quote(first->String()));
}

Value State::IdealConstant(const NumberNode* n) {
  At(n);
  // The node already carries its converted constant, and this flag is the sign that the constant
  // must not be used.
  if (n->ideal_overflows) Errorf(n->text + " overflows int");
  return n->ideal;
}

Value State::EvalFieldNode(const Value& dot, const FieldNode* field, Args args,
                           const Value& final) {
  At(field);
  // The dot is both the context for arguments and the first receiver. Slot 0 makes the cache slots
  // match the positions in ident.
  return EvalFieldChain(dot, dot, field, field->ident, field->caches, 0, args, final);
}

Value State::EvalChainNode(const Value& dot, const ChainNode* chain, Args args,
                           const Value& final) {
  At(chain);
  if (chain->field.empty()) Errorf("internal error: no fields in evalChainNode");
  // Caught here for a clearer message: EvalArg with no type would report the nil as a failed
  // assignment.
  if (chain->node->type == NodeType::kNil) {
    Errorf("indirection through explicit nil in " + chain->String());
  }
  // A null type asks for no conversion. It also makes EvalArg reject a bare literal here, since a
  // literal needs a parameter type to take its form from.
  Value pipe = EvalArg(dot, nullptr, chain->node.get());
  return EvalFieldChain(dot, pipe, chain, chain->field, chain->caches, 0, args, final);
}

Value State::EvalVariableNode(const Value& dot, const VariableNode* v, Args args,
                              const Value& final) {
  At(v);
  const Value& value = VarValue(v->ident[0]);
  if (v->ident.size() == 1) {
    NotAFunction(args, final);
    return Pass(value);
  }
  // ident[0] is the variable's name, so the members start at 1 and so do their cache slots: in
  // `$x.A.B`, A uses slot 1 and B slot 2.
  return EvalFieldChain(dot, value, v, std::span(v->ident).subspan(1), v->caches, 1, args, final);
}

Value State::EvalFieldChain(const Value& dot, const Value& receiver, const Node* node,
                            std::span<const std::string> ident, const MemberCaches& caches,
                            size_t first_slot, Args args, const Value& final) {
  // ident must not be empty, because ident[n - 1] is read unconditionally. EvalChainNode and
  // EvalVariableNode rule that out before they call.
  size_t n = ident.size();
  Held h{Pass(receiver), false};
  for (size_t i = 0; i + 1 < n; ++i) {
    // Each step's result is the next step's receiver, together with its nil_holder mark. In
    // `.A.B.C 1`, A and B are looked up without arguments and C gets the 1.
    h = EvalField(dot, ident[i], node, {}, Value(), h, caches, first_slot + i);
  }
  // The last name gets the command's arguments when it is a method.
  return EvalField(dot, ident[n - 1], node, args, final, h, caches, first_slot + n - 1).value;
}

Held State::EvalField(const Value& dot, const std::string& name, const Node* node, Args args,
                      const Value& final, const Held& receiver, const MemberCaches& caches,
                      size_t slot) {
  // The previous step found an `any` slot with nothing in it. Going one name deeper is an error
  // there, whereas a plainly absent receiver passes its absence along on the next line.
  if (receiver.nil_holder) Errorf("nil pointer evaluating interface {}." + name);
  if (receiver.value.IsAbsent()) return Held{};
  // Kept for the messages, since Receiver may strip references and leave r with a different type.
  const Type* declared = receiver.value.type();
  bool is_nil = false;
  Value r = Receiver(receiver.value, &is_nil);
  Member scratch;
  const Member* member = nullptr;
  // A nil receiver skips the lookup altogether, so no method is called on it; the nil error
  // follows below.
  if (!is_nil) {
    member = &caches.Resolve(slot, r.type(), name, scratch);
    // Methods are tried before fields and map keys, so a method hides a map entry of the same
    // name.
    if (member->method) {
      Callee callee;
      callee.sig = &member->method->sig;
      callee.method = member->method;
      callee.self = member->via.empty() ? Pass(r) : member->Receiver(r);
      // A method result is not marked as a nil holder, so a further name on an absent result gives
      // absence and not an error.
      return Held{EvalCall(dot, callee, node, name, args, final), false};
    }
  }
  bool has_args = args.size() > 1 || final.IsValid();
  if (is_nil) Errorf("nil pointer evaluating " + declared->name() + "." + name);
  Kind kind = r.kind();
  // elem() is set here: nil has already raised an error, and Receiver otherwise stops at a
  // reference only when it leads to a record.
  if (kind == Kind::kPointer) kind = r.type()->elem()->kind();  // a record reached by reference
  if (kind == Kind::kRecord) {
    // member cannot be null at this point, because it stays null only for a nil receiver and that
    // case has thrown above.
    if (member->field) {
      const Field* f = member->field;
      if (!f->exported()) {
        Errorf(name + " is an unexported field of struct type " + declared->name());
      }
      if (has_args) Errorf(name + " has arguments but cannot be invoked as function");
      Value v;
      if (member->via.empty()) {
        // A stored field of a borrowed record is borrowed in turn: it lives
        // as long as the record.
        v = (f->ref && r.IsBorrowed()) ? Value::Borrow(*f->ref(r)) : f->get(r);
      } else {
        v = f->get(member->Receiver(r));
      }
      // Only an empty field declared as `any` sets the mark, which makes the next name in the
      // chain fail.
      bool holder = f->type == types::Any() && v.IsAbsent();
      return Held{std::move(v), holder};
    }
    Errorf(name + " is not a field of struct type " + declared->name());
  }
  // A map with another key type falls through to the final error, as the name could not be one of
  // its keys.
  if (kind == Kind::kMap && KeyTakesText(r.type()->key())) {
    if (has_args) Errorf(name + " is not a method but has arguments");
    Map m = r.AsMap();
    bool any_elem = r.type()->elem() == types::Any();
    if (const Value* found = m.Find(std::string_view(name))) {
      return Held{*found, any_elem && found->IsAbsent()};
    }
    // For `.x.y` on a map of `any` without x, kInvalid makes the whole chain absent, kZero marks
    // the result so that y fails, and kError already fails at x.
    switch (env_.missing_key) {
      case MissingKey::kInvalid:
        return Held{};
      case MissingKey::kZero:
        return Held{ZeroOf(r.type()->elem()), any_elem};
      case MissingKey::kError:
        Errorf("map has no entry for key " + Quote(name));
    }
  }
  Errorf("can't evaluate field " + name + " in type " + declared->name());
}

Value State::EvalFunction(const Value& dot, const IdentifierNode* id, const Node* cmd, Args args,
                          const Value& final) {
  At(id);
  // Filters are resolved before the function table, so a node that carries one never reaches the
  // lookup by name.
  if (id->filter) return EvalFilter(dot, id, args, final);
  const Value* fn = FindFunction(env_.funcs.get(), id->ident);
  if (fn == nullptr) Errorf(Quote(id->ident) + " is not a defined function");
  Callee callee;
  callee.func = AsFunc(*fn);
  // A table entry that is not callable is reported just like a missing one.
  if (callee.func == nullptr) Errorf(Quote(id->ident) + " is not a defined function");
  callee.sig = &callee.func->signature();
  return EvalCall(dot, callee, cmd, id->ident, args, final);
}

// One of the engine's filters used inside a pipeline: its text as a value.
Value State::EvalFilter(const Value& dot, const IdentifierNode* id, Args args, const Value& final) {
  // args[0] is the function's own name. args is empty when EvalArg evaluates a bare identifier,
  // and subspan(1) would then be out of range.
  Args rest = args.empty() ? args : args.subspan(1);
  ArgBuffer argv(rest.size() + (final.IsValid() ? 1 : 0));
  size_t i = 0;
  for (; i < rest.size(); ++i) argv[i] = EvalArg(dot, types::Any(), rest[i].get());
  // The loop left i at rest.size(), so the piped value becomes the last argument.
  if (final.IsValid()) argv[i] = Pass(final);
  std::string text;
  id->filter->Apply(argv.span(), text);
  return Value::String(std::move(text));
}

Value State::EvalCall(const Value& dot, const Callee& callee, const Node* node,
                      std::string_view name, Args args, const Value& final) {
  const Signature& sig = *callee.sig;
  Args rest = args.empty() ? args : args.subspan(1);
  size_t num_in = rest.size() + (final.IsValid() ? 1 : 0);
  size_t nparams = sig.params.size();
  size_t num_fixed = rest.size();
  if (sig.variadic) {
    // The last parameter of a variadic signature stands for zero or more values. With two
    // parameters one is fixed, and a single argument, written or piped, is enough.
    num_fixed = nparams - 1;
    if (num_in < num_fixed) {
      Errorf("wrong number of args for " + std::string(name) + ": want at least " +
             std::to_string(nparams - 1) + " got " + std::to_string(rest.size()));
    }
  } else if (num_in != nparams) {
    Errorf("wrong number of args for " + std::string(name) + ": want " + std::to_string(nparams) +
           " got " + std::to_string(rest.size()));
  }
  if (!GoodSignature(sig) && !(sig.num_results == 1 && sig.result == types::Error())) {
    Errorf("can't call method/function " + Quote(name) + " with " +
           std::to_string(sig.num_results) + " results");
  }
  ArgBuffer argv(num_in);
  size_t i = 0;
  // Both bounds matter: a piped value may fill a fixed parameter. With two fixed parameters, one
  // written argument and one piped, the loop ends at i = 1 and the piped value goes to argv[1].
  for (; i < num_fixed && i < rest.size(); ++i)
    argv[i] = EvalArg(dot, sig.params[i], rest[i].get());
  if (sig.variadic) {
    const Type* elem = sig.params.back()->elem();
    for (; i < rest.size(); ++i) argv[i] = EvalArg(dot, elem, rest[i].get());
  }
  if (final.IsValid()) {
    // params is not empty here. Without a variadic part its size equals num_in, which is at least
    // 1 because of the piped value.
    const Type* t = sig.params.back();
    if (sig.variadic) {
      // The piped value lands on a fixed parameter or in the variadic part.
      t = num_in - 1 < num_fixed ? sig.params[num_in - 1] : t->elem();
    }
    argv[i] = ValidateType(Pass(final), t);
  }
  Result<Value> result;
  try {
    result = callee.method ? callee.method->call(callee.self, argv.span())
                           : callee.func->Call(argv.span());
  } catch (const ExecError&) {
    throw;
  } catch (const std::exception& e) {
    // Evaluating the arguments moved the current node, so it is set back to make the error point
    // at the call.
    At(node);
    Errorf("error calling " + std::string(name) + ": " + e.what());
  } catch (...) {
    At(node);
    Errorf("error calling " + std::string(name) + ": unknown exception");
  }
  if (sig.num_results == 1 && sig.result == types::Error()) {
    // A function whose one result is an error gives it as a value.
    if (result.second) return Value::Error(result.second);
    return Value::Nil(types::PointerTo(types::ErrorValue()));
  }
  if (result.second) {
    At(node);
    Errorf("error calling " + std::string(name) + ": " + result.second.message());
  }
  return std::move(result.first);
}

// Makes a value fit a type or raises an error. A null type accepts the value unchanged.
Value State::ValidateType(Value value, const Type* typ) {
  if (value.IsAbsent()) {
    if (typ == nullptr || typ == types::Any()) return Value();
    // Absence turns into a typed nil for nilable types, except that an interface keeps it as
    // absence. Types without a nil are refused.
    if (typ->nilable()) {
      if (typ->kind() == Kind::kInterface) return Value();
      return Value::Nil(typ);
    }
    Errorf("invalid value; expected " + typ->name());
  }
  if (typ == nullptr || value.type()->AssignableTo(typ)) return value;
  // One reference less, or one more, may fit.
  if (value.kind() == Kind::kPointer && value.type()->elem() &&
      value.type()->elem()->AssignableTo(typ)) {
    // Checked before Elem, since a nil reference has no target to hand over.
    if (value.IsNil()) Errorf("dereference of nil pointer of type " + typ->name());
    return value.Elem();
  }
  if (typ->kind() == Kind::kPointer && typ->elem() == value.type() &&
      value.kind() == Kind::kRecord) {
    // The reference is built on the value's own object, so the callee works on that record and not
    // on a fresh one.
    return Value::Record(typ, Ref<Object>(value.object()));
  }
  Errorf("wrong type for value; expected " + typ->name() + "; got " + value.type()->name());
}

// Nodes that yield run-time values are evaluated first and then checked by ValidateType. Literals
// are instead built directly in the parameter's type by the kind tests below.
Value State::EvalArg(const Value& dot, const Type* typ, const Node* n) {
  At(n);
  switch (n->type) {
    case NodeType::kDot:
      return ValidateType(Pass(dot), typ);
    case NodeType::kNil:
      if (typ != nullptr && typ->nilable()) {
        return typ->kind() == Kind::kInterface ? Value() : Value::Nil(typ);
      }
      Errorf("cannot assign nil to " + (typ ? typ->name() : std::string("<nil>")));
    case NodeType::kField:
      return ValidateType(EvalFieldNode(dot, static_cast<const FieldNode*>(n), {}, Value()), typ);
    case NodeType::kVariable:
      return ValidateType(EvalVariableNode(dot, static_cast<const VariableNode*>(n), {}, Value()),
                          typ);
    case NodeType::kPipe:
      return ValidateType(EvalPipeline(dot, static_cast<const PipeNode*>(n)), typ);
    case NodeType::kIdentifier:
      return ValidateType(EvalFunction(dot, static_cast<const IdentifierNode*>(n), n, {}, Value()),
                          typ);
    case NodeType::kChain:
      return ValidateType(EvalChainNode(dot, static_cast<const ChainNode*>(n), {}, Value()), typ);
    default:
      break;
  }
  // Literals need a type, and typ is dereferenced from here on.
  if (typ == nullptr) Errorf("can't handle " + n->String() + " for arg of type <nil>");
  Kind k = typ->kind();
  if (k == Kind::kBool) {
    if (n->type == NodeType::kBool) {
      return Value::OfBool(typ, static_cast<const BoolNode*>(n)->value);
    }
    Errorf("expected bool; found " + n->String());
  }
  if (IsFloatKind(k)) {
    if (n->type == NodeType::kNumber && static_cast<const NumberNode*>(n)->is_float) {
      return Value::OfFloat(typ, static_cast<const NumberNode*>(n)->float64);
    }
    Errorf("expected float; found " + n->String());
  }
  if (IsSignedKind(k)) {
    // The node's flags tell which readings its text allows; a number without an integer reading is
    // refused and not rounded.
    if (n->type == NodeType::kNumber && static_cast<const NumberNode*>(n)->is_int) {
      int64_t v = static_cast<const NumberNode*>(n)->int64;
      // A narrow parameter keeps the low bits.
      switch (k) {
        case Kind::kInt8:
          // For example, 300 becomes 44 and 200 becomes -56 for an int8 parameter. The wider kinds
          // take the value as it is.
          v = static_cast<int8_t>(v);
          break;
        case Kind::kInt16:
          v = static_cast<int16_t>(v);
          break;
        case Kind::kInt32:
          v = static_cast<int32_t>(v);
          break;
        default:
          break;
      }
      return Value::OfInt(typ, v);
    }
    Errorf("expected integer; found " + n->String());
  }
  if (IsUnsignedKind(k)) {
    if (n->type == NodeType::kNumber && static_cast<const NumberNode*>(n)->is_uint) {
      uint64_t v = static_cast<const NumberNode*>(n)->uint64;
      switch (k) {
        case Kind::kUint8:
          v = static_cast<uint8_t>(v);
          break;
        case Kind::kUint16:
          // For example, 70000 becomes 4464, which is 70000 - 65536.
          v = static_cast<uint16_t>(v);
          break;
        case Kind::kUint32:
          v = static_cast<uint32_t>(v);
          break;
        default:
          break;
      }
      return Value::OfUint(typ, v);
    }
    Errorf("expected unsigned integer; found " + n->String());
  }
  if (k == Kind::kString) {
    if (n->type == NodeType::kString) {
      const auto* s = static_cast<const StringNode*>(n);
      // The plain string type reuses the Value held by the node; another type of string kind needs
      // a new Value that carries that type.
      if (typ == types::String()) return s->value;
      return Value::OfString(typ, s->text);
    }
    Errorf("expected string; found " + n->String());
  }
  if (typ == types::Any()) return EvalEmptyInterface(n);
  if (typ == ComplexType()) {
    if (n->type == NodeType::kNumber && static_cast<const NumberNode*>(n)->is_complex) {
      const auto* num = static_cast<const NumberNode*>(n);
      return MakeComplex(num->real, num->imag);
    }
    Errorf("expected complex; found " + n->String());
  }
  Errorf("can't handle " + n->String() + " for arg of type " + typ->name());
}

// With no parameter type to follow, a literal keeps its own type. Nil, dot and the other evaluated
// nodes do not arrive here, as EvalArg handles them earlier.
Value State::EvalEmptyInterface(const Node* n) {
  At(n);
  switch (n->type) {
    case NodeType::kBool:
      return Value::Bool(static_cast<const BoolNode*>(n)->value);
    case NodeType::kNumber:
      return IdealConstant(static_cast<const NumberNode*>(n));
    case NodeType::kString:
      return static_cast<const StringNode*>(n)->value;
    default:
      break;
  }
  Errorf("can't handle assignment of " + n->String() + " to empty interface argument");
}

}  // namespace vorn::tmpl
