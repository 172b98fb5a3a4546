/*
 * Analyses a template by walking its nodes with a Context that tells where in the HTML each node
 * prints, and collects rewrites on the way. EscapeTemplate creates one Escaper and calls
 * EscapeTree, which picks or copies the tree and has its nodes walked in order; the Context
 * returned for one node is the start of the next. Template calls lead back into EscapeTree, where
 * outputs found or assumed in output_ end the recursion. The trees stay unchanged until Commit,
 * which must follow an analysis without error.
 */
#include "platform/htmltemplate/escape.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/format/strconv.h"
#include "platform/htmltemplate/error.h"
#include "platform/htmltemplate/escapers.h"
#include "platform/htmltemplate/pipeline.h"
#include "platform/htmltemplate/transition.h"
#include "platform/template/stack.h"

namespace vorn::htmltmpl {

namespace {

using tmpl::ActionNode;
using tmpl::BranchNode;
using tmpl::ListNode;
using tmpl::Node;
using tmpl::NodeType;
using tmpl::TemplateNode;
using tmpl::TextNode;
using tmpl::Tree;

// Template calls followed during one analysis, beyond which it fails.
constexpr int kMaxEscapeDepth = 1000;

// Turns a failure into a Context in state kError, so that it travels back like any other result:
// EscapeList stops at it and Join passes it on.
Context Fail(EscapeErrorCode code, const Node* node, int line, std::string description) {
  return ErrorContext(MakeEscapeError(code, node, line, std::move(description)));
}

// Holds the state of one analysis. Nested Escapers serve as trials whose findings are merged back
// or dropped as a whole. Edits are keyed by node address, so the trees must stay alive until
// Commit.
class Escaper {
 public:
  explicit Escaper(EscapeHost& host) : host_(host) {}

  using Filter = std::function<bool(Escaper& e1, const Context& c1)>;

  // Escapes a template from context c: the one named name, or tree when
  // given. *dname is the name of the copy that was escaped (name itself in
  // text).
  Context EscapeTree(const Context& c, const Node* node, const std::string& name, int line,
                     std::string* dname, std::shared_ptr<Tree> tree = nullptr) {
    *dname = c.Mangle(name);
    // Recorded before the lookup below: a recursive call returns from that lookup, and the filter
    // in EscapeTemplateBody still has to see that the call was made.
    called_.insert(*dname);
    if (auto it = output_.find(*dname); it != output_.end()) return it->second;
    if (tree) {
      given_[name] = tree;  // the root, by name, is this tree
    } else {
      tree = TreeOf(name);
    }
    if (!tree) {
      // Distinguish a template that failed to parse from one never defined.
      if (host_.HasRecord(name)) {
        return Fail(EscapeErrorCode::kNoSuchTemplate, node, line,
                    Quote(name) + " is an incomplete or empty template");
      }
      return Fail(EscapeErrorCode::kNoSuchTemplate, node, line, "no such template " + Quote(name));
    }
    if (*dname != name) {
      // A copy for this context, made once and reused by later analyses.
      std::shared_ptr<Tree> copy = TreeOf(*dname);
      if (!copy) {
        // The tree may already carry the escapers for HTML text. A copy of that would get those of
        // the new context on top, so the pristine tree is preferred.
        std::shared_ptr<Tree> base = host_.Pristine(tree);
        copy = (base ? base : tree)->Copy(*dname);
        derived_[*dname] = copy;
      }
      tree = copy;
    }
    Context escaped;
    // An annotated tree was rewritten by an earlier commit; its recorded output is used and no
    // edits are collected for it.
    if (EscapedContext(*tree, &escaped)) return escaped;
    // depth_ is handed on to trial Escapers, so the limit holds across them. The stack check may
    // trip before 1000 calls and gives the same message.
    if (depth_ >= kMaxEscapeDepth || tmpl::StackNearlyExhausted()) {
      return Fail(EscapeErrorCode::kOutputContext, node, line,
                  "exceeded maximum template depth (" + std::to_string(kMaxEscapeDepth) + ")");
    }
    ++depth_;
    Context out = ComputeOutCtx(c, *dname, tree);
    --depth_;
    // Later calls in the same context get the real output context.
    if (out.state != State::kError) output_[*dname] = out;
    return out;
  }

  Error Commit(const std::string& root);

 private:
  // A given tree wins over one registered under the same name, so the root is analysed as passed
  // in. Derived copies come last and cover those the host does not have yet.
  std::shared_ptr<Tree> TreeOf(const std::string& name) {
    if (auto it = given_.find(name); it != given_.end()) return it->second;
    if (std::shared_ptr<Tree> t = host_.TextTree(name)) return t;
    auto it = derived_.find(name);
    return it == derived_.end() ? nullptr : it->second;
  }

  // Finds the output context of a body that may call itself. The first pass assumes that the
  // output equals the input c. If the body did call itself but ended in another context c1, a
  // second pass starts from c1 and assumes c1 as the output.
  Context ComputeOutCtx(const Context& c, const std::string& name,
                        const std::shared_ptr<Tree>& tree) {
    auto [c1, ok] = EscapeTemplateBody(c, name, tree);
    if (!ok) {
      // Look for a fixed point by assuming c1 as the output context.
      auto [c2, ok2] = EscapeTemplateBody(c1, name, tree);
      if (ok2) {
        c1 = c2;
        ok = true;
      }
    }
    if (!ok && c1.state != State::kError) {
      return Fail(EscapeErrorCode::kOutputContext, tree->root(), 0,
                  "cannot compute output context for template " + name);
    }
    return c1;
  }

  // Walks the body once, with its input c doubling as the guessed output. Without that entry in
  // output_ a recursive call would descend again and again until the depth limit. The bool is true
  // when there was no error and the guess, if a call used it, was right.
  std::pair<Context, bool> EscapeTemplateBody(const Context& c, const std::string& name,
                                              const std::shared_ptr<Tree>& tree) {
    Filter filter = [&](Escaper& e1, const Context& c1) {
      if (c1.state == State::kError) return false;
      // Without recursion c1 is the output; with it, it must match the
      // assumption the recursive calls used.
      if (!e1.called_.count(name)) return true;
      return c == c1;
    };
    // Recursive calls find this assumed output context.
    output_[name] = c;
    return EscapeListConditionally(c, tree->root(), filter);
  }

  // Analyses list in a fresh escaper; its inferences and rewrites are kept
  // only when filter accepts the result.
  std::pair<Context, bool> EscapeListConditionally(const Context& c, const ListNode* list,
                                                   const Filter& filter) {
    // called_ is not copied: it starts empty, so the filter sees the calls made by this list and
    // not those made before it.
    Escaper e1(host_);
    e1.output_ = output_;
    e1.derived_ = derived_;
    e1.given_ = given_;
    e1.depth_ = depth_;
    Context c1 = e1.EscapeList(c, list);
    bool ok = filter && filter(e1, c1);
    // Without a filter the trial is always rejected, and the caller gets just the resulting
    // context.
    if (ok) {
      for (auto& [k, v] : e1.output_) output_[k] = v;
      for (auto& [k, v] : e1.derived_) derived_[k] = v;
      for (const auto& k : e1.called_) called_.insert(k);
      for (auto& [k, v] : e1.action_edits_) action_edits_[k] = std::move(v);
      for (auto& [k, v] : e1.template_edits_) template_edits_[k] = std::move(v);
      for (auto& [k, v] : e1.text_edits_) text_edits_[k] = std::move(v);
    }
    return {c1, ok};
  }

  Context EscapeList(Context c, const ListNode* list) {
    if (list == nullptr) return c;
    for (const auto& n : list->nodes) {
      c = Escape(c, n.get());
      if (c.state == State::kError) break;
    }
    return c;
  }

  Context Escape(const Context& c, Node* n) {
    switch (n->type) {
      case NodeType::kAction:
        return EscapeAction(c, static_cast<ActionNode*>(n));
      case NodeType::kIf:
        return EscapeBranch(c, static_cast<BranchNode*>(n), "if");
      case NodeType::kList:
        return EscapeList(c, static_cast<ListNode*>(n));
      case NodeType::kRange:
        return EscapeBranch(c, static_cast<BranchNode*>(n), "range");
      case NodeType::kTemplate:
        return EscapeCall(c, static_cast<TemplateNode*>(n));
      case NodeType::kText:
        return EscapeText(c, static_cast<TextNode*>(n));
      case NodeType::kWith:
        return EscapeBranch(c, static_cast<BranchNode*>(n), "with");
      default:
        return Fail(EscapeErrorCode::kBadHTML, n, 0,
                    "escaping " + n->String() + " is unimplemented");
    }
  }

  // Lists the escapers in order: first the one for the language at this point, then the one for
  // the attribute delimiter. {{.H}} in a quoted onclick gets kJSVal and then kAttr.
  Context EscapeAction(Context c, ActionNode* n) {
    // A declaration prints nothing.
    if (!n->pipe->decl.empty()) return c;
    c = Nudge(c);
    std::vector<Esc> s;
    switch (c.state) {
      case State::kError:
        return c;
      case State::kURL:
      case State::kCSSDqStr:
      case State::kCSSSqStr:
      case State::kCSSDqURL:
      case State::kCSSSqURL:
      case State::kCSSURL: {
        bool css_str = c.state == State::kCSSDqStr || c.state == State::kCSSSqStr;
        switch (c.url_part) {
          case UrlPart::kNone:
            // Nothing of the URL is written yet, so the value could choose the scheme; the filter
            // therefore comes before the encoder.
            s.push_back(Esc::kURLFilter);
            s.push_back(css_str ? Esc::kCSS : Esc::kURLNormalize);
            break;
          case UrlPart::kPreQuery:
            s.push_back(css_str ? Esc::kCSS : Esc::kURLNormalize);
            break;
          case UrlPart::kQueryOrFrag:
            s.push_back(Esc::kURLEscape);
            break;
          // Join sets this when two branches stop in different URL parts, where the escaper for
          // one part would be wrong for the other.
          case UrlPart::kUnknown:
            return Fail(EscapeErrorCode::kAmbigContext, n, n->line,
                        n->String() + " appears in an ambiguous URL context");
        }
        break;
      }
      case State::kJS:
        s.push_back(Esc::kJSVal);
        // A slash after a value is a division.
        c.js_ctx = JsCtx::kDivOp;
        break;
      case State::kJSDqStr:
      case State::kJSSqStr:
        s.push_back(Esc::kJSStr);
        break;
      case State::kJSRegexp:
        s.push_back(Esc::kJSRegexp);
        break;
      case State::kCSS:
        s.push_back(Esc::kCSSValue);
        break;
      case State::kText:
        s.push_back(Esc::kHTML);
        break;
      case State::kRCDATA:
        s.push_back(Esc::kRCDATA);
        break;
      case State::kAttr:
        break;  // the delimiter's escaper below
      case State::kAttrName:
      case State::kTag:
        // The value becomes part of a name, and text after it continues that name, as in
        // on{{"load"}}.
        c.state = State::kAttrName;
        s.push_back(Esc::kHTMLName);
        break;
      default:
        if (IsComment(c.state)) s.push_back(Esc::kComment);
        break;
    }
    switch (c.delim) {
      case Delim::kNone:
        break;
      case Delim::kSpaceOrTagEnd:
        s.push_back(Esc::kNoSpace);
        break;
      default:
        s.push_back(Esc::kAttr);
        break;
    }
    action_edits_[n] = std::move(s);
    return c;
  }

  Context EscapeBranch(const Context& c, BranchNode* n, const char* name) {
    // Both lists start from c, since one or the other runs. A missing else list gives back c, so
    // the body must then end in a context that can be joined with c.
    Context c0 = EscapeList(c, n->list.get());
    if (n->type == NodeType::kRange && c0.state != State::kError) {
      // The body of a range may run again: once more from where it ended
      // must end in the same context. The trial's rewrites are dropped.
      Context c1 = EscapeListConditionally(c0, n->list.get(), nullptr).first;
      c0 = Join(c0, c1, n, name);
      if (c0.state == State::kError) {
        auto err = std::make_shared<EscapeError>(*c0.err);
        err->line = n->line;
        err->description = "on range loop re-entry: " + err->description;
        return ErrorContext(std::move(err));
      }
    }
    Context c1 = EscapeList(c, n->else_list.get());
    return Join(c0, c1, n, name);
  }

  // Merges the ends of two paths. A difference in url_part alone, or in js_ctx alone, becomes
  // kUnknown instead of an error, because it matters only if something later depends on it. One
  // branch ending in /foo?a=b and the other in /bar is accepted when the attribute closes next,
  // but an action there would fail.
  static Context Join(const Context& a, const Context& b, const Node* node, const char* name) {
    if (a.state == State::kError) return a;
    if (b.state == State::kError) return b;
    if (a == b) return a;
    Context c = a;
    c.url_part = b.url_part;
    if (c == b) {
      c.url_part = UrlPart::kUnknown;
      return c;
    }
    c = a;
    c.js_ctx = b.js_ctx;
    if (c == b) {
      c.js_ctx = JsCtx::kUnknown;
      return c;
    }
    // A nudged context may join an unnudged one: <p title={{if .C}}{{.}}{{end}}
    Context na = Nudge(a);
    Context nb = Nudge(b);
    // Recurses only when nudging changed something, or the same call would repeat without end. If
    // the nested join fails, its error is dropped and the message below names the contexts the
    // branches really ended in.
    if (!(na == a && nb == b)) {
      Context e = Join(na, nb, node, name);
      if (e.state != State::kError) return e;
    }
    return Fail(EscapeErrorCode::kBranchEnd, node, 0,
                std::string("{{") + name + "}} branches end in different contexts: " + a.String() +
                    ", " + b.String());
  }

  Context EscapeCall(const Context& c, TemplateNode* n) {
    std::string dname;
    Context out = EscapeTree(c, n, n->name, n->line, &dname);
    if (dname != n->name) template_edits_[n] = dname;
    return out;
  }

  // b collects the new text, and written is the offset up to which s has been copied or dropped.
  // For "a", a stray '<', two HTML comments and "b", the first step puts "a&lt;" into b, each
  // comment moves written past itself, and the last append adds "b", giving "a&lt;b".
  Context EscapeText(Context c, TextNode* n) {
    std::string_view s = n->text;
    size_t written = 0;
    size_t i = 0;
    std::string b;
    while (i != s.size()) {
      auto [c1, nread] = ContextAfterText(c, s.substr(i));
      size_t i1 = i + nread;
      if (c.state == State::kText || c.state == State::kRCDATA) {
        size_t end = i1;
        // The last '<' before a change of state opens the tag or comment and is kept; earlier ones
        // are literal text and are escaped below, except before a doctype.
        if (c1.state != c.state) {
          for (size_t j = end; j-- > i;) {
            if (s[j] == '<') {
              end = j;
              break;
            }
          }
        }
        for (size_t j = i; j < end; ++j) {
          if (s[j] == '<' && !StartsWithDoctype(s.substr(j))) {
            b.append(s.substr(written, j - written));
            b.append("&lt;");
            written = j + 1;
          }
        }
      } else if (IsComment(c.state) && c.delim == Delim::kNone) {
        // The replacement must still separate tokens, and a newline must survive because
        // JavaScript may end a statement there: break, a two-line comment and foo() must not
        // become one line.
        switch (c.state) {
          case State::kJSBlockCmt:
            // A comment with a line terminator counts as one.
            if (HasLineTerminator(s.substr(written, i1 - written))) {
              b += '\n';
            } else {
              b += ' ';
            }
            break;
          case State::kCSSBlockCmt:
            b += ' ';
            break;
          default:
            break;
        }
        written = i1;
      }
      if (c.state != c1.state && IsComment(c1.state) && c1.delim == Delim::kNone) {
        // Keep what comes before the comment's start.
        size_t cs = i1 - 2;
        if (c1.state == State::kHTMLCmt) cs -= 2;  // "<!--" rather than "/*" or "//"
        b.append(s.substr(written, cs - written));
        written = i1;
      }
      if (i == i1 && c.state == c1.state) {
        // No progress: take the rest as it is.
        c = c1;
        break;
      }
      c = c1;
      i = i1;
    }
    if (written != 0 && c.state != State::kError) {
      // A comment still open here goes on in the next node, so its tail is dropped. Inside an
      // attribute comments are kept.
      if (!IsComment(c.state) || c.delim != Delim::kNone) b.append(s.substr(written));
      text_edits_[n] = std::move(b);
    }
    return c;
  }

  // Ignores ASCII case. The whole keyword must lie in one text node: when an action prints DOCTYPE
  // after "<!", the node holds two characters and its '<' is escaped.
  static bool StartsWithDoctype(std::string_view s) {
    constexpr std::string_view kDoctype = "<!DOCTYPE";
    if (s.size() < kDoctype.size()) return false;
    for (size_t i = 0; i < kDoctype.size(); ++i) {
      char c = s[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != kDoctype[i]) return false;
    }
    return true;
  }

  // JavaScript also ends lines at U+2028 and U+2029, which are searched for as encoded sequences.
  static bool HasLineTerminator(std::string_view s) {
    return s.find_first_of("\n\r") != std::string_view::npos ||
           s.find("\u2028") != std::string_view::npos || s.find("\u2029") != std::string_view::npos;
  }

  EscapeHost& host_;
  // Keyed by mangled name; holds a final result or, while a body is being analysed, the guess for
  // it.
  std::map<std::string, Context> output_;
  std::map<std::string, std::shared_ptr<Tree>> derived_;
  std::map<std::string, std::shared_ptr<Tree>> given_;
  std::set<std::string> called_;
  std::map<ActionNode*, std::vector<Esc>> action_edits_;
  std::map<TemplateNode*, std::string> template_edits_;
  std::map<TextNode*, std::string> text_edits_;
  int depth_ = 0;
};

Error Escaper::Commit(const std::string&) {
  // The templates whose analysis is kept, and their trees.
  std::vector<std::pair<std::shared_ptr<Tree>, Context>> trees;
  // Runs before any edit is applied, because SavePristine has to see the trees unmodified. Trees
  // annotated by an earlier commit are skipped.
  for (const auto& [name, ctx] : output_) {
    std::shared_ptr<Tree> t = TreeOf(name);
    if (!t || t->annotation() != 0) continue;
    if (!derived_.count(name)) host_.SavePristine(t);
    trees.emplace_back(std::move(t), ctx);
  }
  for (auto& [n, escs] : action_edits_) EnsurePipelineContains(n->pipe.get(), escs);
  for (auto& [n, name] : template_edits_) n->name = name;
  for (auto& [n, text] : text_edits_) n->text = std::move(text);
  for (auto& [name, tree] : derived_) host_.AddDerived(name, tree);
  for (auto& [tree, ctx] : trees) tree->set_annotation(ctx.Encode());
  return Error();
}

}  // namespace

// Annotation 0 means not escaped, and out is then left untouched.
bool EscapedContext(const Tree& tree, Context* out) {
  uint64_t a = tree.annotation();
  if (a == 0) return false;
  *out = Context::Decode(a);
  return true;
}

// On an error it returns before Commit, so neither the host nor the trees have changed.
Error EscapeTemplate(EscapeHost& host, const std::shared_ptr<Tree>& tree, const std::string& name,
                     EndCheck end) {
  Escaper e(host);
  std::string dname;
  Context c = e.EscapeTree(Context(), tree->root(), name, 0, &dname, tree);
  std::shared_ptr<EscapeError> err;
  if (c.err) {
    err = std::make_shared<EscapeError>(*c.err);
    err->name = name;
  } else if (end == EndCheck::kMustEndInText && c.state != State::kText) {
    err = MakeEscapeError(EscapeErrorCode::kEndContext, nullptr, 0,
                          "ends in a non-text context: " + c.String());
    err->name = name;
  }
  if (err) return ToError(*err);
  return e.Commit(name);
}

}  // namespace vorn::htmltmpl
