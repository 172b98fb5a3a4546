// tpl: the template registry of a build, its layouts loader and the render
// operations, over one name space of the template engine in which every
// template sees the function table of funcs.h.
//
// Each build makes a fresh registry with InitializeT: it holds the built-in
// shortcodes and templates under "_internal/". The site's layouts are then
// loaded with LoadTemplates, the theme's with LoadTemplatesWithPrefix under
// "theme/", and PrintErrors reports what could not be loaded. Layout files
// are named by their path below the layouts folder ("_default/single.html");
// .zyrn and .vesk files are compiled into the same name space under ".html"
// names, so every template is looked up alike. Pages render through the
// package-level ExecuteTemplate / ExecuteTemplateToHTML, which run the first
// existing layout of a candidate list; the template function partial is one
// of them.
//
// Thread safety: loading runs on one task before rendering. Afterwards any
// number of tasks may look templates up, execute them and add new ones (a
// content file that is its own template): the name space serialises
// additions and lookups, executions run at once, and a template function may
// execute another template. T and InitializeT publish the current registry
// under a lock; a build calls InitializeT before its tasks start.
//
// Errors: the Add operations return theirs (and record the parse errors for
// PrintErrors); the render operations never return one: they log at ERROR
// and give what was written before the failure.
#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bufferpool/buffer.h"
#include "platform/error/error.h"
#include "platform/htmltemplate/htmltemplate.h"
#include "platform/value/value.h"

namespace vorn::tpl {

// The engine's templates, as the registry hands them out: templates of the
// HTML engine, whose printing actions are escaped by context.
using EngineTemplate = htmltmpl::Template;

// The registry's interface.
class Template {
 public:
  virtual ~Template() = default;

  // A .vesk layout, with its base template when base_path is not empty.
  virtual Error AddVeskTemplate(std::string_view name, std::string_view base_path,
                                std::string_view inner_path, std::string_view base_content,
                                std::string_view inner_content) = 0;
  // Under "_internal/shortcodes/" + name.
  virtual Error AddInternalShortcode(std::string_view name, std::string_view content) = 0;
  // Under "_internal/" + prefix + "/" + name, or "_internal/" + name.
  virtual Error AddInternalTemplate(std::string_view prefix, std::string_view name,
                                    std::string_view tpl) = 0;
  // Parses tpl into a new template of that name; a parse error is recorded
  // and returned.
  virtual Error AddTemplate(std::string_view name, std::string_view tpl) = 0;
  // Runs the named template of the set, appending to out.
  virtual Error ExecuteTemplate(std::string& out, std::string_view name, const Value& data) = 0;
  virtual void LoadTemplates(std::string_view abs_path) = 0;
  virtual void LoadTemplatesWithPrefix(std::string_view abs_path, std::string_view prefix) = 0;
  // The template of that name, or none.
  virtual EngineTemplate Lookup(std::string_view name) = 0;
  // A new template of that name in the set, ready to take a parsed text.
  virtual EngineTemplate New(std::string_view name) = 0;
  // One ERROR line per recorded error, in the order they occurred.
  virtual void PrintErrors() = 0;
  virtual std::vector<EngineTemplate> Templates() = 0;
};

// One error met while adding a template.
struct templateErr {
  std::string name;
  Error err;
};

// The registry: the only implementation of Template.
class HTMLTemplateSet final : public Template {
 public:
  HTMLTemplateSet();

  Error AddVeskTemplate(std::string_view name, std::string_view base_path,
                        std::string_view inner_path, std::string_view base_content,
                        std::string_view inner_content) override;
  Error AddInternalShortcode(std::string_view name, std::string_view content) override;
  Error AddInternalTemplate(std::string_view prefix, std::string_view name,
                            std::string_view tpl) override;
  Error AddTemplate(std::string_view name, std::string_view tpl) override;
  Error ExecuteTemplate(std::string& out, std::string_view name, const Value& data) override;
  void LoadTemplates(std::string_view abs_path) override;
  void LoadTemplatesWithPrefix(std::string_view abs_path, std::string_view prefix) override;
  EngineTemplate Lookup(std::string_view name) override;
  EngineTemplate New(std::string_view name) override;
  void PrintErrors() override;
  std::vector<EngineTemplate> Templates() override;

  // The built-in shortcodes, then the built-in templates.
  void LoadEmbedded();
  void EmbedShortcodes();
  void EmbedTemplates();

  // Adds one layout file by its extension: .zyrn and .vesk are compiled
  // (name and base template as given), any other file is parsed as it is.
  // The file is read from the operating system. Errors name the file.
  Error AddTemplateFile(std::string_view name, std::string_view base_template_path,
                        std::string_view path);
  // The path relative to base, with "/" as separator.
  std::string GenerateTemplateNameFrom(std::string_view base, std::string_view path) const;

  // The errors recorded so far.
  std::vector<templateErr> errors() const;
  // The engine's name space (named "").
  EngineTemplate engine() const { return set_; }

 private:
  void loadTemplates(std::string_view abs_path, std::string_view prefix);
  void loadFile(std::string_view abs_path, std::string_view prefix, const std::string& path,
                bool regular);
  Error addTemplate(std::string_view name, std::string_view tpl, std::string_view path);
  void Record(std::string_view name, const Error& err);

  EngineTemplate set_;
  mutable std::mutex mu_;  // guards errors_
  std::vector<templateErr> errors_;
};

// A new registry with the function table and the built-in templates; it
// becomes the one the package-level render operations use.
std::shared_ptr<Template> New();
// The current registry, made with New on first use.
std::shared_ptr<Template> T();
// A new registry that replaces the current one.
std::shared_ptr<Template> InitializeT();

// Executes the first of layouts that exists (a name, else the name with
// ".html") with context as data into buffer. A failed execution is logged
// with the layout's name and no further layout is tried; when none exists,
// two ERROR lines name the candidates and nothing is written.
void ExecuteTemplate(const Value& context, bufferpool::Buffer& buffer,
                     std::span<const std::string> layouts);
// The same through a pooled buffer; the output as trusted HTML.
Value ExecuteTemplateToHTML(const Value& context, std::span<const std::string> layouts);
// The template function partial: partials/NAME, then theme/partials/NAME,
// with the first of context_list as data.
Value Partial(std::string_view name, std::span<const Value> context_list);

// The mark of a .vesk layout that goes inside a base template.
inline constexpr std::string_view veskTemplateInnerMarker = "= content";

}  // namespace vorn::tpl
