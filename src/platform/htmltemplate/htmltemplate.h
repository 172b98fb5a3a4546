// The HTML template engine: the text template engine (platform/template)
// with contextual escaping. Before a template first runs, the escaper reads
// its text as HTML and rewrites every printing action so that the value is
// escaped for the place it lands in: HTML text, an attribute name or value,
// a URL, a script value, string or regular expression, a style sheet value
// or string, RCDATA (textarea, title), or a comment. Values of the trusted
// text types (types::HTML(), HTMLAttr(), CSS(), JS(), JSStr(), URL()) pass
// unescaped in their own context. Unsafe values become "ZgotmplZ".
//
// Layout: this target (plat_htmltemplate) sits on plat_template. Its files:
// context (the context record), transition and decode (how text moves the
// context), escape and pipeline (the rewriting pass), the escapers by
// context (html_, js_, css_url_escapers, json, content, filters), error
// (the escaper's errors) and this name space.
//
// A name space works like the text engine's: New registers a template at
// once (even if parsing it then fails, when executing it reports an
// incomplete template); parsing adds the texts' definitions; templates may
// be added after others have executed: templates already escaped keep
// their escaped form, new ones are escaped when they first run (or are
// first called).
//
// Thread safety: every operation may be called from any thread. Escaping
// runs once per template, under the name space's lock; executions hold no
// lock while they run, so they run concurrently and re-entrantly (a table
// function may execute another template of the same name space).
//
// Errors: parse and execution errors are the text engine's; escaping
// errors read "escaper:NAME:LINE:COL: DESCRIPTION" (error.h) and are
// returned by every execution of a template whose escaping failed; nothing
// is written then.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/htmltemplate/error.h"
#include "platform/template/template.h"

namespace vorn::htmltmpl {

using tmpl::FuncMap;

struct HtmlNameSpace;
struct HtmlRecord;

class Template {
 public:
  Template() = default;  // no template
  explicit operator bool() const { return rec_ != nullptr; }
  bool operator==(const Template& o) const { return rec_ == o.rec_; }

  // A template with a fresh name space, registered in it at once.
  static Template New(std::string name);
  // A new template of this name space, registered at once (replacing any
  // template of that name in the name space's list, not its tree).
  Template NewAssociated(std::string name) const;

  const std::string& Name() const;
  void Delims(std::string left, std::string right) const;
  Error Funcs(const FuncMap& funcs) const;
  Error Option(std::string_view option) const;

  // Parses text into this template (the text engine's rules); on success
  // every template of the name space is linked to its current tree.
  Error Parse(std::string_view text) const;
  // Refused after this template has executed.
  Result<Template> AddParseTree(const std::string& name, std::shared_ptr<tmpl::Tree> tree) const;

  Template Lookup(std::string_view name) const;
  std::vector<Template> Templates() const;
  std::string DefinedTemplates() const;
  std::shared_ptr<tmpl::Tree> tree() const;
  // The tree printed back as template text, taken under the name space's
  // lock, since a first execution's escaping rewrites the tree under it;
  // none when the template has no tree.
  std::optional<std::string> TreeString() const;

  // Escapes the template on its first execution, then runs it.
  Error Execute(std::string& out, const Value& data) const;
  Error ExecuteTemplate(std::string& out, std::string_view name, const Value& data) const;

  // A copy of the name space with copies of the trees; refused once any of
  // its templates has executed.
  Result<Template> Clone() const;

  // The underlying text template.
  tmpl::Template text() const;

 private:
  Template(std::shared_ptr<HtmlRecord> rec, std::shared_ptr<HtmlNameSpace> ns)
      : rec_(std::move(rec)), ns_(std::move(ns)) {}
  std::shared_ptr<HtmlRecord> rec_;
  std::shared_ptr<HtmlNameSpace> ns_;
};

}  // namespace vorn::htmltmpl
