// The executor: runs a parse tree over a data value and appends the text it
// produces to a string.
//
// An execution keeps all its state (dot, variables, the current node) on
// its own; the tree, the function table and the resolver are only read, so
// any number of executions may run at once, and a function called by one
// execution may start another. Errors come back as the Error of
// ExecuteTree, in the form
//   template: PARSENAME:LINE:COL: executing "NAME" at <NODE>: MESSAGE
// and the text written before the error stays in the output.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/error/error.h"
#include "platform/template/node.h"
#include "platform/value/value.h"

namespace vorn::tmpl {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Function values by name. Made once and then only read.
using FuncTable = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

// What a field lookup does with a map key that is missing.
enum class MissingKey { kInvalid, kZero, kError };

// Finds the template a {{template "name"}} call runs.
class TemplateResolver {
 public:
  virtual ~TemplateResolver() = default;
  // The tree of the template, null when no template of that name is
  // defined. An error stops the execution with that message.
  virtual Result<std::shared_ptr<const Tree>> Resolve(std::string_view name) const = 0;
};

struct ExecEnv {
  std::shared_ptr<const FuncTable> funcs;  // may be null
  MissingKey missing_key = MissingKey::kInvalid;
  const TemplateResolver* resolver = nullptr;
};

// Template calls and nested control structures of one thread, counted over
// the executions a function starts from inside another, beyond which an
// execution fails with "exceeded maximum template depth (N)". It fails so
// too when the thread's stack is nearly used up.
inline constexpr int kMaxExecDepth = 2000;

// Runs tree, which belongs to the template named name, with data as dot.
Error ExecuteTree(std::string& out, const Tree& tree, std::string_view name, const Value& data,
                  const ExecEnv& env);

// The built-in functions (and, or, not, len, index, print, printf, println,
// html, js, urlquery, call, eq, ne, lt, le, gt, ge) as function values.
const FuncTable& Builtins();

// The function of that name: the table's entry first, then the built-in.
const Value* FindFunction(const FuncTable* table, std::string_view name);

// Whether a signature can be called from a template: one result, or a
// result and an error.
bool GoodSignature(const Signature& sig);

// The js and urlquery built-ins' escaping of a text.
void AppendJSEscaped(std::string& out, std::string_view s);
void AppendQueryEscaped(std::string& out, std::string_view s);
// The html built-in's escaping: " ' & < > as character references.
void AppendHTMLEscaped(std::string& out, std::string_view s);

}  // namespace vorn::tmpl
