// The text template engine: templates of text and {{ }} actions executed
// over dynamic values (platform/value), grouped in name spaces.
//
// A Template is a cheap handle to a named template of a name space. Every
// template of a name space can call every other by name ({{template "x"}}),
// and all of them share one function table. A template made with New or
// NewAssociated is registered in its name space only once something has
// been parsed into it; parsing a text also registers the templates the text
// defines ({{define}}, {{block}}). Functions must be installed before the
// texts that use them are parsed.
//
//   Template t = Template::New("page");
//   if (Error err = t.Funcs(funcs); err) ...
//   if (Error err = t.Parse("Hello, {{.Name}}!"); err) ...
//   std::string out;
//   Error err = t.Execute(out, data);
//
// Thread safety: all operations may be called from any thread at once.
// Parsing and adding templates are serialised by the name space's lock;
// executions take it only to look templates up, so any number of them run
// at once, and a table function may itself execute a template of the same
// name space. A parse tree never changes once parsed.
//
// Layout of this target (plat_template), by stage: lex (tokens), node (parse
// trees, printing back, copies), parse (the grammar), exec/eval/state (the
// executor), builtins (and, or, index, printf, eq, ...), values (truth,
// zero values, complex constants), stack (the recursion guard) and this
// name space. The HTML engine (platform/htmltemplate) is built on it.
//
// Errors come back as Error values with the texts of the template language:
// "template: NAME:LINE: MESSAGE" for parse errors, "template: NAME:LINE:COL:
// executing "NAME" at <NODE>: MESSAGE" for execution errors. Text written
// before an execution error stays in the output.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/template/exec.h"
#include "platform/template/node.h"
#include "platform/template/parse.h"
#include "platform/value/value.h"

namespace vorn::tmpl {

// Function values (MakeFunc, MakeFuncValue) by the names templates call
// them with. An entry named like a built-in (eq, lt, ...) replaces it.
using FuncMap = std::map<std::string, Value, std::less<>>;

struct NameSpace;
struct Record;

class Template {
 public:
  Template() = default;  // no template
  explicit operator bool() const { return rec_ != nullptr; }
  bool operator==(const Template& o) const { return rec_ == o.rec_; }

  // A template with a fresh name space of its own.
  static Template New(std::string name);
  // A template in this one's name space, with its delimiters.
  Template NewAssociated(std::string name) const;

  const std::string& Name() const;

  // Delimiters for later parses of this template; empty means {{ and }}.
  void Delims(std::string left, std::string right) const;
  // Adds or replaces entries of the name space's function table. A value
  // that is not a function, or a function that does not return one value
  // or a value and an error, is refused and nothing is installed.
  Error Funcs(const FuncMap& funcs) const;
  // "missingkey=default", "missingkey=invalid", "missingkey=zero" or
  // "missingkey=error".
  Error Option(std::string_view option) const;

  // Parses text under this template's name and adds the resulting trees to
  // the name space. On a parse error nothing is added. Adding a tree under
  // a name whose tree is not empty fails ("template: redefinition of
  // template %q"), unless the new tree is empty; it is then dropped.
  Error Parse(std::string_view text) const;
  // Adds one tree under name (this template itself when name is its own).
  Result<Template> AddParseTree(const std::string& name, std::shared_ptr<Tree> tree) const;

  // The registered template of that name, or none.
  Template Lookup(std::string_view name) const;
  // Every registered template, in name order.
  std::vector<Template> Templates() const;
  // "; defined templates are: "a", "b"", or empty when none is registered.
  std::string DefinedTemplates() const;

  // This template's tree; null before a successful parse.
  std::shared_ptr<Tree> tree() const;

  // Runs the template with data as dot, appending to out.
  Error Execute(std::string& out, const Value& data) const;
  // Runs the registered template of that name.
  Error ExecuteTemplate(std::string& out, std::string_view name, const Value& data) const;

  // A new name space with copies of the records and the function table;
  // trees are shared, or copied with kCopy.
  enum class TreeCopy { kShare, kCopy };
  Template Clone(TreeCopy copy = TreeCopy::kShare) const;

  // What an execution of this name space reads: the function table, the
  // missingkey option, and a resolver of {{template}} calls.
  ExecEnv Env() const;
  // The function table as parsing sees it: a name is known when the table
  // or the built-ins have it.
  FunctionCheck FunctionChecker() const;

 private:
  Template(std::shared_ptr<Record> rec, std::shared_ptr<NameSpace> ns)
      : rec_(std::move(rec)), ns_(std::move(ns)) {}
  std::shared_ptr<Record> rec_;
  std::shared_ptr<NameSpace> ns_;
};

}  // namespace vorn::tmpl
