/*
 * Turns template text into a list of named trees by recursive descent over items that the lexer
 * produces in full before parsing starts. Text and actions collect in lists, and each control
 * structure parses its pipeline, then its lists, up to the closing end. Definitions and blocks
 * become trees of their own, merged by name with the tree of the surrounding text, which is added
 * last. The nesting depth and the variables in scope are shared by the recursive methods, which
 * put them back when a construct closes. An error at any depth is thrown with its finished
 * message, and the entry point turns it into a returned error.
 */
#include "platform/template/parse.h"

#include <cmath>
#include <limits>

#include "platform/format/strconv.h"
#include "platform/template/lex.h"
#include "platform/template/stack.h"
#include "platform/template/values.h"

namespace vorn::tmpl {

namespace {

// Thrown by Fail alone and caught in Parse. The message already carries the parse name and line,
// so the catcher adds nothing.
struct ParseError {
  std::string message;
};

// Needed because e is a hexadecimal digit: without this test 0x1e would pass for a constant with
// an exponent.
bool IsHexConstant(std::string_view s) {
  return s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
}

bool HasAny(std::string_view s, std::string_view chars) {
  return s.find_first_of(chars) != std::string_view::npos;
}

// An integral double that fits: the readings a float constant also allows.
bool FitsInt64(double f) {
  // The range is tested before the cast, since converting an out-of-range double is undefined. The
  // upper bound is exclusive because 2^63 itself does not fit; NaN fails the comparisons. 1e3
  // passes, while 1.5 casts to 1 and no longer compares equal.
  return f >= -9223372036854775808.0 && f < 9223372036854775808.0 &&
         static_cast<double>(static_cast<int64_t>(f)) == f;
}
bool FitsUint64(double f) {
  return f >= 0 && f < 18446744073709551616.0 && static_cast<double>(static_cast<uint64_t>(f)) == f;
}

// A leading zero followed only by decimal digits is an octal constant; when
// it does not read as octal it is not a number at all (089).
bool IsBadOctal(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  // A lone 0 is too short to count, and 0.5 is let through below because of its point. 007 would
  // match as well, but ParseReal asks only after both integer readings have failed.
  if (s.size() < 2 || s[0] != '0') return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Parses one text, once: Run moves the finished trees out. The items do not change after
// construction, so references to them stay valid while the parser moves forward, backs up or
// rewinds.
class Parser {
 public:
  Parser(std::string_view name, std::string_view text, std::string_view left,
         std::string_view right, const FunctionCheck& has_function)
      : has_function_(has_function) {
    auto src = std::make_shared<Source>();
    src->parse_name = std::string(name);
    src->text = std::string(text);
    source_ = src;
    // Each node keeps this raw pointer. It outlives the parser because every Tree is given
    // source_, which owns the same Source.
    src_ = src.get();
    // The items point into the source's own copy of the text.
    items_ = Lex(src->text, left, right);
    name_ = std::string(name);
  }

  TreeList Run() {
    // Each template body starts with $ as its only variable.
    vars_ = {"$"};
    auto root = std::make_unique<ListNode>(Peek().pos, src_);
    while (Peek().type != ItemType::kEOF) {
      if (Peek().type == ItemType::kLeftDelim) {
        // NextNonSpace may skip several items, so one Backup would not be enough to return to the
        // delimiter; the saved index is.
        size_t mark = next_;
        Next();
        if (NextNonSpace().type == ItemType::kDefine) {
          // Definitions are recognised only in this loop. Inside a control structure or another
          // definition the keyword reaches Pipeline, which rejects it.
          ParseDefinition();
          continue;
        }
        next_ = mark;
      }
      std::unique_ptr<Node> n = TextOrAction();
      // These nodes are consumed by ItemList when they close something; one that arrives here has
      // no opener.
      if (n->type == NodeType::kEnd || n->type == NodeType::kElse) {
        FailNode("unexpected ", *n);
      }
      root->nodes.push_back(std::move(n));
    }
    // Added last, so an empty surrounding text does not displace a definition that has the same
    // name as the template.
    Add(std::make_shared<Tree>(name_, source_, std::move(root)));
    return std::move(trees_);
  }

 private:
  // ---- tokens ----

  const Item& At(size_t i) {
    // Reading past the end repeats the last item, so lookahead needs no bounds check of its own.
    if (i >= items_.size()) i = items_.size() - 1;
    // Records the furthest item looked at. It does not go back on a rewind, and Fail takes its
    // line number from it.
    if (i > seen_) seen_ = i;
    return items_[i];
  }
  // The index advances even beyond the last item, so that a Backup afterwards is still exact.
  const Item& Next() { return At(next_++); }
  const Item& Peek() { return At(next_); }
  // Undoes one Next. Blanks skipped by NextNonSpace stay skipped, so after it a Backup stops at
  // the item just returned.
  void Backup() { --next_; }
  const Item& NextNonSpace() {
    while (Peek().type == ItemType::kSpace) ++next_;
    return Next();
  }
  // Consumes the blanks for good. Where a blank carries meaning, as between operands, Peek or Next
  // must be used instead.
  const Item& PeekNonSpace() {
    while (Peek().type == ItemType::kSpace) ++next_;
    return Peek();
  }

  // Errors are built out of line, so that the recursive parsing functions
  // keep small stack frames.
  [[noreturn, gnu::noinline]] void Fail(std::string_view a, std::string_view b = {},
                                        std::string_view c = {}, std::string_view d = {}) {
    int line = items_.empty() ? 1 : items_[std::min(seen_, items_.size() - 1)].line;
    std::string message = "template: " + src_->parse_name + ":" + std::to_string(line) + ": ";
    message.append(a).append(b).append(c).append(d);
    throw ParseError{std::move(message)};
  }
  [[noreturn, gnu::noinline]] void FailItem(std::string_view a, const Item& item,
                                            std::string_view c = {}, std::string_view d = {}) {
    Fail(a, item.Describe(), c, d);
  }
  [[noreturn, gnu::noinline]] void FailNode(std::string_view a, const Node& n,
                                            std::string_view c = {}, std::string_view d = {}) {
    Fail(a, n.String(), c, d);
  }
  [[noreturn, gnu::noinline]] void FailQuoted(std::string_view a, std::string_view text,
                                              std::string_view c = {}) {
    Fail(a, Quote(text), c);
  }
  [[noreturn]] void Unexpected(const Item& item, std::string_view context) {
    FailItem("unexpected ", item, " in ", context);
  }
  [[noreturn, gnu::noinline]] void FailQuotedNode(std::string_view a, const Node& n) {
    Fail(a, Quote(n.String()));
  }
  [[noreturn, gnu::noinline]] void FailStage(size_t stage) {
    Fail("non executable command in pipeline stage ", std::to_string(stage));
  }
  // Blanks before the expected item are skipped; any other item ends the parse.
  const Item& Expect(ItemType t, std::string_view context) {
    const Item& item = NextNonSpace();
    if (item.type != t) Unexpected(item, context);
    return item;
  }

  void Enter() {
    // Counts nested parentheses, control structures and blocks, and also watches the real stack.
    // Each else-if counts as one level more, since it is parsed by a nested call. A failure
    // between Enter and Leave leaves the count raised, which is harmless because the parse ends
    // there.
    if (++depth_ > kMaxParseDepth || StackNearlyExhausted()) Fail("max expression depth exceeded");
  }
  void Leave() { --depth_; }

  // Adds a finished tree by the rules of one text.
  void Add(std::shared_ptr<Tree> tree) {
    // An empty tree gives way to a later one of the same name, and a later empty one is dropped,
    // so at most one body with content may exist per name. A blank definition of "a" and one
    // holding x leave x in either order; two with content fail.
    for (auto& t : trees_) {
      if (t->name() != tree->name()) continue;
      if (t->IsEmpty()) {
        t = std::move(tree);
        return;
      }
      if (!tree->IsEmpty()) {
        FailQuoted("template: multiple definition of template ", tree->name());
      }
      return;
    }
    trees_.push_back(std::move(tree));
  }

  // ---- structure ----

  void ParseDefinition() {
    constexpr std::string_view context = "define clause";
    const Item& name_item = NextNonSpace();
    if (name_item.type != ItemType::kString && name_item.type != ItemType::kRawString) {
      Unexpected(name_item, context);
    }
    std::string name = Unquoted(name_item);
    Expect(ItemType::kRightDelim, context);
    // The body must not see variables of the surrounding text, so they are set aside and restored
    // after its end.
    std::vector<std::string> saved = std::move(vars_);
    vars_ = {"$"};
    auto [list, end] = ItemList();
    // ItemList also stops at an else, which cannot close a definition.
    if (end->type != NodeType::kEnd) Unexpected(end, context);
    vars_ = std::move(saved);
    Add(std::make_shared<Tree>(std::move(name), source_, std::move(list)));
  }

  [[noreturn]] void Unexpected(const std::unique_ptr<Node>& n, std::string_view context) {
    FailNode("unexpected ", *n, " in ", context);
  }

  // A list of nodes up to the {{end}} or {{else}} that closes it.
  std::pair<std::unique_ptr<ListNode>, std::unique_ptr<Node>> ItemList() {
    // Returns the closing node along with the list, because only the caller knows whether an else
    // is allowed there. Reaching the end of the text first is an error.
    auto list = std::make_unique<ListNode>(PeekNonSpace().pos, src_);
    while (PeekNonSpace().type != ItemType::kEOF) {
      std::unique_ptr<Node> n = TextOrAction();
      if (n->type == NodeType::kEnd || n->type == NodeType::kElse) {
        return {std::move(list), std::move(n)};
      }
      list->nodes.push_back(std::move(n));
    }
    Fail("unexpected EOF");
  }

  std::unique_ptr<Node> TextOrAction() {
    const Item& token = NextNonSpace();
    switch (token.type) {
      case ItemType::kText:
        return std::make_unique<TextNode>(token.pos, src_, std::string(token.val));
      case ItemType::kLeftDelim:
        return Action();
      default:
        Unexpected(token, "input");
    }
  }

  // Runs after the left delimiter was consumed. The keyword branches and the plain pipeline below
  // take the right delimiter themselves, except for an else followed by if.
  std::unique_ptr<Node> Action() {
    const Item& token = NextNonSpace();
    switch (token.type) {
      case ItemType::kBlock:
        return BlockControl();
      case ItemType::kElse:
        return ElseControl();
      case ItemType::kEnd:
        return EndControl();
      case ItemType::kIf:
        return Control(NodeType::kIf, true, "if");
      case ItemType::kRange:
        return Control(NodeType::kRange, false, "range");
      case ItemType::kTemplate:
        return TemplateControl();
      case ItemType::kWith:
        return Control(NodeType::kWith, false, "with");
      default:
        break;
    }
    // Not a keyword, so the item belongs to the pipeline and is put back for it.
    Backup();
    const Item& first = Peek();
    int pos = first.pos;
    int line = first.line;
    // Variables declared here live until the enclosing {{end}}.
    return std::make_unique<ActionNode>(pos, src_, line, Pipeline("command"));
  }

  // Parses optional declarations, then commands, up to a right delimiter or right parenthesis. The
  // context is used in error messages and also decides whether two variables may be declared.
  std::unique_ptr<PipeNode> Pipeline(std::string_view context) {
    std::vector<std::unique_ptr<VariableNode>> decl;
    const Item& first = PeekNonSpace();
    int pos = first.pos;
    int line = first.line;
    for (;;) {
      const Item& v = PeekNonSpace();
      if (v.type != ItemType::kVariable) break;
      // Marks the variable itself. Rewinding here also brings back the blank after it, which
      // Command needs to tell "$x .A" from "$x.A".
      size_t mark = next_;
      Next();
      const Item& after = PeekNonSpace();
      if (after.type == ItemType::kColonEquals ||
          (after.type == ItemType::kChar && after.val == ",")) {
        bool comma = after.type == ItemType::kChar;
        NextNonSpace();
        decl.push_back(std::make_unique<VariableNode>(
            v.pos, src_, std::vector<std::string>{std::string(v.val)}));
        // UseVar accepts the name from here on. A repeated name is simply appended again, and the
        // entry goes when the enclosing scope is cut back.
        vars_.emplace_back(v.val);
        if (comma) {
          // "range $i, $v := .A" comes here once, with one declaration, and goes on to $v. A
          // second comma finds two and fails; outside range the first comma already does.
          if (context == "range" && decl.size() < 2) continue;
          Fail("too many declarations in ", context);
        }
      } else {
        next_ = mark;  // the variable is an operand
      }
      break;
    }
    auto pipe = std::make_unique<PipeNode>(pos, src_, line);
    pipe->decl = std::move(decl);
    for (;;) {
      const Item& token = NextNonSpace();
      switch (token.type) {
        case ItemType::kRightDelim:
        case ItemType::kRightParen:
          if (pipe->cmds.empty()) Fail("missing value for ", context);
          // A right delimiter stays consumed, but a right parenthesis is left for Term, which
          // opened the group and checks that it is closed.
          if (token.type == ItemType::kRightParen) Backup();
          CheckPipeline(*pipe);
          return pipe;
        case ItemType::kBool:
        case ItemType::kCharConstant:
        case ItemType::kComplex:
        case ItemType::kDot:
        case ItemType::kField:
        case ItemType::kIdentifier:
        case ItemType::kNumber:
        case ItemType::kNil:
        case ItemType::kRawString:
        case ItemType::kString:
        case ItemType::kVariable:
        case ItemType::kLeftParen:
          // Command reads its first operand from the item stream, so the item that selected this
          // case must be unread again.
          Backup();
          pipe->cmds.push_back(Command());
          break;
        default:
          Unexpected(token, context);
      }
    }
  }

  // Only the first command of a pipeline may begin with a literal, dot or nil.
  void CheckPipeline(const PipeNode& pipe) {
    // The first command is exempt. Stages are reported counting from 1: in {{.A | 3}} the number
    // is found at index 1 and named as stage 2.
    for (size_t i = 1; i < pipe.cmds.size(); ++i) {
      const auto& args = pipe.cmds[i]->args;
      if (args.empty()) continue;
      switch (args[0]->type) {
        case NodeType::kBool:
        case NodeType::kDot:
        case NodeType::kNil:
        case NodeType::kNumber:
        case NodeType::kString:
          FailStage(i + 1);
        default:
          break;
      }
    }
  }

  // Reads operands up to a pipe, right delimiter or right parenthesis.
  std::unique_ptr<CommandNode> Command() {
    auto cmd = std::make_unique<CommandNode>(PeekNonSpace().pos, src_);
    for (;;) {
      PeekNonSpace();
      // Null when only blanks stood before the terminator, as in {{.A }}; the terminator is then
      // read below.
      std::unique_ptr<Node> operand = Operand();
      if (operand) cmd->args.push_back(std::move(operand));
      // Blanks are not skipped here because they are the separators. Two operands without one
      // between them end in the default case as an error.
      const Item& token = Next();
      switch (token.type) {
        case ItemType::kSpace:
          continue;
        case ItemType::kError:
          Fail(token.message);
        case ItemType::kRightDelim:
        case ItemType::kRightParen:
          // Pipeline has to see the terminator to finish. A pipe is consumed instead, so that
          // Pipeline goes straight on to the next command.
          Backup();
          break;
        case ItemType::kPipe:
          break;
        default:
          FailItem("unexpected ", token, " in operand");
      }
      break;
    }
    if (cmd->args.empty()) Fail("empty command");
    return cmd;
  }

  std::unique_ptr<Node> Operand() {
    std::unique_ptr<Node> node = Term();
    if (!node) return nullptr;
    // Peek does not skip blanks, so only fields attached directly to the term join it: .A.B is one
    // operand, .A .B are two.
    if (Peek().type == ItemType::kField) {
      int pos = Peek().pos;
      switch (node->type) {
        case NodeType::kField: {
          auto* f = static_cast<FieldNode*>(node.get());
          // A temporary chain without a node, used only to let Add split the field tokens into
          // names.
          auto chain = std::make_unique<ChainNode>(pos, src_, nullptr);
          while (Peek().type == ItemType::kField) chain->Add(Next().val);
          // A new node is built rather than the old one extended, because the member caches get
          // their size from ident in the constructor.
          std::vector<std::string> ident = f->ident;
          for (auto& id : chain->field) ident.push_back(std::move(id));
          // The merged node starts where the added fields do.
          return std::make_unique<FieldNode>(pos, src_, std::move(ident));
        }
        case NodeType::kVariable: {
          auto* v = static_cast<VariableNode*>(node.get());
          auto chain = std::make_unique<ChainNode>(pos, src_, nullptr);
          while (Peek().type == ItemType::kField) chain->Add(Next().val);
          std::vector<std::string> ident = v->ident;
          for (auto& id : chain->field) ident.push_back(std::move(id));
          return std::make_unique<VariableNode>(pos, src_, std::move(ident));
        }
        case NodeType::kBool:
        case NodeType::kString:
        case NodeType::kNumber:
        case NodeType::kNil:
        case NodeType::kDot:
          // Literals, nil and dot have no fields to select.
          FailQuotedNode("unexpected . after term ", *node);
        default: {
          // Reached for parenthesised pipelines and function names, whose result is known only at
          // execution, so the fields stay apart from the term.
          auto chain = std::make_unique<ChainNode>(pos, src_, std::move(node));
          while (Peek().type == ItemType::kField) chain->Add(Next().val);
          // Sizes the caches to the fields, so it has to follow the last Add.
          chain->Finish();
          return chain;
        }
      }
    }
    return node;
  }

  // Returns null, with the item put back, when no operand starts here; the caller decides whether
  // that is an error.
  std::unique_ptr<Node> Term() {
    const Item& token = NextNonSpace();
    switch (token.type) {
      case ItemType::kError:
        Fail(token.message);
      case ItemType::kIdentifier:
        // Unknown functions fail at parse time. With an empty check no function is defined at all.
        if (!has_function_ || !has_function_(token.val)) {
          FailQuoted("function ", token.val, " not defined");
        }
        return std::make_unique<IdentifierNode>(token.pos, src_, std::string(token.val));
      case ItemType::kDot:
        return std::make_unique<DotNode>(token.pos, src_);
      case ItemType::kNil:
        return std::make_unique<NilNode>(token.pos, src_);
      case ItemType::kVariable:
        return UseVar(token);
      case ItemType::kField:
        // The item includes its leading dot, which is not part of the name.
        return std::make_unique<FieldNode>(
            token.pos, src_, std::vector<std::string>{std::string(token.val.substr(1))});
      case ItemType::kBool:
        return std::make_unique<BoolNode>(token.pos, src_, token.val == "true");
      case ItemType::kCharConstant:
      case ItemType::kComplex:
      case ItemType::kNumber:
        return Number(token);
      case ItemType::kLeftParen: {
        Enter();
        std::unique_ptr<PipeNode> pipe = Pipeline("parenthesized pipeline");
        // Pipeline leaves a right parenthesis unread, so it must be the very next item.
        const Item& close = Next();
        if (close.type != ItemType::kRightParen) {
          FailItem("unclosed right paren: unexpected ", close);
        }
        Leave();
        return pipe;
      }
      case ItemType::kString:
      case ItemType::kRawString: {
        std::string text = Unquoted(token);
        // Both forms are kept: the text as written for printing, the unquoted one as the value.
        return std::make_unique<StringNode>(token.pos, src_, std::string(token.val),
                                            std::move(text));
      }
      default:
        break;
    }
    Backup();
    return nullptr;
  }

  // Only tests that the name is in scope, so duplicates in the list do not matter. Being out of
  // line keeps its locals off the frame of Term, which recurs with nested parentheses.
  [[gnu::noinline]] std::unique_ptr<Node> UseVar(const Item& token) {
    std::string name(token.val);
    for (const auto& v : vars_) {
      if (v == name) {
        return std::make_unique<VariableNode>(token.pos, src_, std::vector<std::string>{name});
      }
    }
    FailQuoted("undefined variable ", name);
  }

  [[gnu::noinline]] std::string Unquoted(const Item& token) {
    auto [s, err] = Unquote(token.val);
    if (err) Fail(err.message());
    return s;
  }

  [[gnu::noinline]] std::unique_ptr<Node> Number(const Item& token) {
    std::string text(token.val);
    auto n = std::make_unique<NumberNode>(token.pos, src_, text);
    if (token.type == ItemType::kCharConstant) {
      // The opening quote is cut off and one character decoded; exactly the closing quote must
      // remain. 'ab' leaves b' and is malformed.
      auto [ch, err] = UnquoteChar(token.val.substr(1), '\'');
      if (err) Fail(err.message());
      if (ch.tail != "'") Fail("malformed character constant: ", text);
      n->is_int = n->is_uint = n->is_float = true;
      n->int64 = static_cast<int64_t>(ch.value);
      n->uint64 = static_cast<uint64_t>(ch.value);
      n->float64 = static_cast<double>(ch.value);
    } else if (token.type == ItemType::kComplex) {
      // The imaginary part starts at the last sign that is not an exponent's.
      size_t split = std::string::npos;
      // Scans backwards and stops before index 0, where a sign belongs to the real part. In
      // 1e+2-3i the minus at index 4 is found first, giving 100 and -3; the plus after e would be
      // passed over.
      for (size_t i = text.size(); i-- > 1;) {
        if ((text[i] == '+' || text[i] == '-') && text[i - 1] != 'e' && text[i - 1] != 'E') {
          split = i;
          break;
        }
      }
      if (split == std::string::npos) FailQuoted("illegal number syntax: ", text);
      auto [re, err1] = ParseFloat(std::string_view(text).substr(0, split), 64);
      // The length leaves out the final i, while the sign stays with the imaginary part.
      auto [im, err2] =
          ParseFloat(std::string_view(text).substr(split, text.size() - split - 1), 64);
      if (err1 || err2) FailQuoted("illegal number syntax: ", text);
      n->is_complex = true;
      n->real = re;
      n->imag = im;
      SimplifyComplex(*n);
    } else if (!ParseReal(*n, text)) {
      FailQuoted("illegal number syntax: ", text);
    }
    SetIdeal(*n);
    return n;
  }

  bool ParseReal(NumberNode& n, const std::string& text) {
    // A purely imaginary constant such as 3i leaves the real part at zero.
    if (!text.empty() && text.back() == 'i') {
      auto [f, err] = ParseFloat(std::string_view(text).substr(0, text.size() - 1), 64);
      if (!err) {
        n.is_complex = true;
        n.imag = f;
        SimplifyComplex(n);
        return true;
      }
    }
    // Both integer readings are tried independently: a negative number has only the signed one, a
    // number from 2^63 up only the unsigned one.
    auto [u, uerr] = ParseUint(text, 0, 64);
    if (!uerr) {
      n.is_uint = true;
      n.uint64 = u;
    }
    auto [i, ierr] = ParseInt(text, 0, 64);
    if (!ierr) {
      n.is_int = true;
      n.int64 = i;
      // Zero has no sign to lose, so the unsigned reading holds however it was written.
      if (i == 0) {  // -0
        n.is_uint = true;
        n.uint64 = 0;
      }
    }
    // Every integer constant can also serve as a float; the signed value is preferred as the
    // source when both exist.
    if (n.is_int) {
      n.is_float = true;
      n.float64 = static_cast<double>(n.int64);
    } else if (n.is_uint) {
      n.is_float = true;
      n.float64 = static_cast<double>(n.uint64);
    } else if (!IsBadOctal(text) && !IsHexConstant(text)) {
      auto [f, ferr] = ParseFloat(text, 64);
      if (!ferr) {
        // Digits alone that read only as a float are an integer too large for 64 bits, such as
        // 99999999999999999999. Failing here avoids silently rounding it.
        if (!HasAny(text, ".eE")) FailQuoted("integer overflow: ", text);
        n.is_float = true;
        n.float64 = f;
        // 1e3 gains both integer readings, 1e19 only the unsigned one, and 1.5 neither.
        if (FitsInt64(f)) {
          n.is_int = true;
          n.int64 = static_cast<int64_t>(f);
        }
        if (FitsUint64(f)) {
          n.is_uint = true;
          n.uint64 = static_cast<uint64_t>(f);
        }
      }
    }
    return n.is_int || n.is_uint || n.is_float;
  }

  static void SimplifyComplex(NumberNode& n) {
    // A complex constant is usable as a real one only if its imaginary part is zero: 2+0i also
    // reads as int, uint and float 2, while 2.5+0i adds only the float.
    n.is_float = n.imag == 0;
    if (n.is_float) {
      n.float64 = n.real;
      n.is_int = FitsInt64(n.real);
      if (n.is_int) n.int64 = static_cast<int64_t>(n.real);
      n.is_uint = FitsUint64(n.real);
      if (n.is_uint) n.uint64 = static_cast<uint64_t>(n.real);
    }
  }

  // The value of the constant where no type is known.
  static void SetIdeal(NumberNode& n) {
    // Tested first because 1+0i is marked as an integer too, yet stays complex where no type is
    // known.
    if (n.is_complex) {
      n.ideal = MakeComplex(n.real, n.imag);
    } else if (n.is_float && !IsHexConstant(n.text) && HasAny(n.text, ".eE")) {
      n.ideal = Value::Float64(n.float64);
    } else if (n.is_int) {
      n.ideal = Value::Int(n.int64);
    } else if (n.is_uint) {
      // Only an unsigned reading is left, as for 18446744073709551615. The constant is still valid
      // where an unsigned type is wanted, so this is recorded rather than failed.
      n.ideal_overflows = true;
    }
  }

  // ---- control structures ----

  std::unique_ptr<Node> Control(NodeType type, bool allow_else_if, std::string_view context) {
    Enter();
    // Everything declared in the pipeline or the lists lies above this mark and is dropped at the
    // end. Nested definitions of blocks restore the list before returning, so the mark stays
    // valid.
    size_t vars_mark = vars_.size();
    int line = Peek().line;
    std::unique_ptr<PipeNode> pipe = Pipeline(context);
    auto [list, next] = ItemList();
    std::unique_ptr<ListNode> else_list;
    if (next->type == NodeType::kElse) {
      // {{else if b}} is {{else}}{{if b}}...{{end}}{{end}} with one {{end}}.
      if (allow_else_if && Peek().type == ItemType::kIf) {
        Next();
        else_list = std::make_unique<ListNode>(next->pos, src_);
        // The nested call consumes the one shared {{end}}, so the outer structure must not look
        // for another.
        else_list->nodes.push_back(Control(NodeType::kIf, true, "if"));
      } else {
        auto [elist, enext] = ItemList();
        if (enext->type != NodeType::kEnd) FailNode("expected end; found ", *enext);
        else_list = std::move(elist);
      }
    }
    vars_.resize(vars_mark);
    Leave();
    // Read before the call below, whose arguments may be evaluated in any order and move the
    // pipeline away. A branch is thus positioned at its pipeline, not at its keyword.
    int pos = pipe->pos;
    return std::make_unique<BranchNode>(type, pos, src_, line, std::move(pipe), std::move(list),
                                        std::move(else_list));
  }

  std::unique_ptr<Node> EndControl() {
    return std::make_unique<EndNode>(Expect(ItemType::kRightDelim, "end").pos, src_);
  }

  std::unique_ptr<Node> ElseControl() {
    const Item& peek = PeekNonSpace();
    if (peek.type == ItemType::kIf) {
      // {{else if ...: the "if" stays for the caller.
      return std::make_unique<ElseNode>(peek.pos, src_, peek.line);
    }
    const Item& close = Expect(ItemType::kRightDelim, "else");
    return std::make_unique<ElseNode>(close.pos, src_, close.line);
  }

  std::string TemplateName(const Item& token, std::string_view context) {
    if (token.type != ItemType::kString && token.type != ItemType::kRawString) {
      Unexpected(token, context);
    }
    return Unquoted(token);
  }

  std::unique_ptr<Node> TemplateControl() {
    constexpr std::string_view context = "template invocation";
    const Item& token = NextNonSpace();
    int pos = token.pos;
    int line = token.line;
    std::string name = TemplateName(token, context);
    std::unique_ptr<PipeNode> pipe;
    // Without an argument the right delimiter is consumed by this test and the pipeline stays
    // null; otherwise the item goes back and Pipeline consumes the delimiter.
    if (NextNonSpace().type != ItemType::kRightDelim) {
      Backup();
      pipe = Pipeline("template");
    }
    return std::make_unique<TemplateNode>(pos, src_, line, std::move(name), std::move(pipe));
  }

  // {{block "name" pipeline}} T {{end}}: defines name as T and calls it.
  std::unique_ptr<Node> BlockControl() {
    constexpr std::string_view context = "block clause";
    const Item& token = NextNonSpace();
    int pos = token.pos;
    int line = token.line;
    std::string name = TemplateName(token, context);
    // Parsed before the variables are set aside, because the argument belongs to the surrounding
    // scope and may use its variables, while the body may not.
    std::unique_ptr<PipeNode> pipe = Pipeline(context);
    Enter();
    std::vector<std::string> saved = std::move(vars_);
    vars_ = {"$"};
    auto [list, end] = ItemList();
    if (end->type != NodeType::kEnd) Unexpected(end, context);
    vars_ = std::move(saved);
    Leave();
    // The name is copied here since the node below still needs it. The definition follows the same
    // merging rules as {{define}}, and a nested block is added before the one around it.
    Add(std::make_shared<Tree>(name, source_, std::move(list)));
    return std::make_unique<TemplateNode>(pos, src_, line, std::move(name), std::move(pipe));
  }

  // Held by reference, so the caller's check must outlive the parser.
  const FunctionCheck& has_function_;
  std::shared_ptr<const Source> source_;
  const Source* src_ = nullptr;
  std::string name_;
  std::vector<Item> items_;
  size_t next_ = 0;
  // Index of the furthest item read, at or beyond which next_ may be rewound.
  size_t seen_ = 0;
  int depth_ = 0;
  // Names in scope, each with its $, outermost first.
  std::vector<std::string> vars_;
  TreeList trees_;
};

}  // namespace

// All or nothing: on an error the trees finished before it are discarded and an empty list is
// returned with the message. Exceptions other than ParseError pass through.
Result<TreeList> Parse(std::string_view name, std::string_view text, std::string_view left_delim,
                       std::string_view right_delim, const FunctionCheck& has_function) {
  try {
    Parser p(name, text, left_delim, right_delim, has_function);
    return {p.Run(), Error()};
  } catch (const ParseError& e) {
    return {TreeList(), Error(e.message)};
  }
}

}  // namespace vorn::tmpl
