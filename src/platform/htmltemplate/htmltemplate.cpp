// The HTML engine's name space: records of templates with their escaping
// state over a name space of the text engine.
#include "platform/htmltemplate/htmltemplate.h"

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/format/strconv.h"
#include "platform/htmltemplate/escape.h"

namespace vorn::htmltmpl {

struct HtmlRecord {
  std::string name;
  // Guarded by the name space's lock.
  tmpl::Template text;
  Error escape_err;  // escaping failed: every execution returns this
  // An execution (and so an escaping) was attempted. Written under the
  // exclusive lock, read also under the shared one.
  std::atomic<bool> executed = false;
};

struct HtmlNameSpace final : tmpl::TemplateResolver, EscapeHost {
  // Shared by executions and lookups, exclusive for whatever changes the
  // name space or escapes a tree.
  mutable std::shared_mutex mu;
  tmpl::Template text_root;  // a text template of the name space
  std::map<std::string, std::shared_ptr<HtmlRecord>, std::less<>> set;
  // Unedited copies of trees the escaper rewrote, for copies made later for
  // other contexts; with a weak reference that tells whether the key still
  // names the same tree.
  std::unordered_map<const tmpl::Tree*,
                     std::pair<std::weak_ptr<tmpl::Tree>, std::shared_ptr<tmpl::Tree>>>
      pristine;

  // ---- EscapeHost (called with mu held) ----

  std::shared_ptr<tmpl::Tree> TextTree(const std::string& name) override {
    tmpl::Template t = text_root.Lookup(name);
    return t ? t.tree() : nullptr;
  }
  bool HasRecord(const std::string& name) override { return set.count(name) > 0; }
  std::shared_ptr<tmpl::Tree> Pristine(const std::shared_ptr<tmpl::Tree>& tree) override {
    auto it = pristine.find(tree.get());
    if (it == pristine.end() || it->second.first.lock() != tree) return nullptr;
    return it->second.second;
  }
  void SavePristine(const std::shared_ptr<tmpl::Tree>& tree) override {
    auto it = pristine.find(tree.get());
    if (it != pristine.end() && it->second.first.lock() == tree) return;
    pristine[tree.get()] = {tree, tree->Copy(tree->name())};
  }
  void AddDerived(const std::string& name, std::shared_ptr<tmpl::Tree> tree) override {
    text_root.AddParseTree(name, std::move(tree));
  }

  // ---- TemplateResolver: {{template}} calls of executions ----

  Result<std::shared_ptr<const tmpl::Tree>> Resolve(std::string_view name) const override {
    tmpl::Template t = text_root.Lookup(name);
    std::shared_ptr<tmpl::Tree> tree = t ? t.tree() : nullptr;
    if (!tree || tree->annotation() != 0) return {tree, Error()};
    // Added after the caller was escaped: escape it now, as called from
    // HTML text.
    auto* self = const_cast<HtmlNameSpace*>(this);
    std::lock_guard lock(mu);
    if (tree->annotation() == 0) {
      Error err = EscapeTemplate(*self, tree, std::string(name), EndCheck::kAnyEnd);
      if (err) return {nullptr, err};
    }
    return {tree, Error()};
  }

  // Makes the record ready to run (escaping it when needed); the tree to run
  // and the environment to run it in.
  Result<std::shared_ptr<tmpl::Tree>> Prepare(HtmlRecord& rec, tmpl::ExecEnv* env) {
    {
      // A record that ran before and was escaped to end in text runs under
      // the shared lock, so the executions of many tasks never queue here.
      std::shared_lock lock(mu);
      if (rec.escape_err) return {nullptr, rec.escape_err};
      std::shared_ptr<tmpl::Tree> tree = rec.text.tree();
      Context end;
      if (rec.executed && tree && tree->root() && EscapedContext(*tree, &end) &&
          end.state == State::kText) {
        *env = rec.text.Env();
        env->resolver = this;
        return {tree, Error()};
      }
    }
    std::lock_guard lock(mu);
    *env = rec.text.Env();
    env->resolver = this;
    if (rec.escape_err) return {nullptr, rec.escape_err};
    std::shared_ptr<tmpl::Tree> tree = rec.text.tree();
    if (!tree || !tree->root()) {
      return {nullptr, Error("template: " + Quote(rec.name) +
                             " is an incomplete or empty template" + text_root.DefinedTemplates())};
    }
    rec.executed = true;
    Context end;
    if (!EscapedContext(*tree, &end)) {
      Error err = EscapeTemplate(*this, tree, rec.name, EndCheck::kMustEndInText);
      if (err) {
        rec.escape_err = err;
        return {nullptr, err};
      }
    } else if (end.state != State::kText) {
      // Escaped as a called template, which may end anywhere.
      auto e = MakeEscapeError(EscapeErrorCode::kEndContext, nullptr, 0,
                               "ends in a non-text context: " + end.String());
      e->name = rec.name;
      rec.escape_err = ToError(*e);
      return {nullptr, rec.escape_err};
    }
    return {tree, Error()};
  }

  Error Run(const std::shared_ptr<HtmlRecord>& rec, std::string& out, const Value& data) {
    tmpl::ExecEnv env;
    auto [tree, err] = Prepare(*rec, &env);
    if (err) return err;
    return tmpl::ExecuteTree(out, *tree, rec->name, data, env);
  }

  std::shared_ptr<HtmlRecord> NewRecord(std::string name, tmpl::Template text) {
    auto rec = std::make_shared<HtmlRecord>();
    rec->name = std::move(name);
    rec->text = std::move(text);
    set[rec->name] = rec;
    return rec;
  }
};

Template Template::New(std::string name) {
  auto ns = std::make_shared<HtmlNameSpace>();
  ns->text_root = tmpl::Template::New(name);
  auto rec = ns->NewRecord(std::move(name), ns->text_root);
  return Template(std::move(rec), std::move(ns));
}

Template Template::NewAssociated(std::string name) const {
  std::lock_guard lock(ns_->mu);
  tmpl::Template text = rec_->text.NewAssociated(name);
  return Template(ns_->NewRecord(std::move(name), std::move(text)), ns_);
}

const std::string& Template::Name() const { return rec_->name; }

tmpl::Template Template::text() const {
  std::lock_guard lock(ns_->mu);
  return rec_->text;
}

void Template::Delims(std::string left, std::string right) const {
  text().Delims(std::move(left), std::move(right));
}

Error Template::Funcs(const FuncMap& funcs) const { return text().Funcs(funcs); }

Error Template::Option(std::string_view option) const { return text().Option(option); }

Error Template::Parse(std::string_view source) const {
  if (Error err = text().Parse(source); err) return err;
  std::lock_guard lock(ns_->mu);
  for (const tmpl::Template& v : rec_->text.Templates()) {
    auto it = ns_->set.find(v.Name());
    if (it == ns_->set.end()) {
      ns_->NewRecord(v.Name(), v);
    } else if (!(it->second->text == v)) {
      it->second->text = v;
    }
  }
  // Escaping that failed may succeed now that templates were added; a
  // failed escaping changed nothing, so it can simply run again.
  for (auto& [name, rec] : ns_->set) rec->escape_err = Error();
  return Error();
}

Result<Template> Template::AddParseTree(const std::string& name,
                                        std::shared_ptr<tmpl::Tree> tree) const {
  std::lock_guard lock(ns_->mu);
  if (rec_->executed) {
    return {Template(), NameSpaceError("cannot AddParseTree to " + Quote(rec_->name) +
                                       " after it has executed")};
  }
  auto [text, err] = rec_->text.AddParseTree(name, std::move(tree));
  if (err) return {Template(), err};
  return {Template(ns_->NewRecord(name, text), ns_), Error()};
}

Template Template::Lookup(std::string_view name) const {
  std::shared_lock lock(ns_->mu);
  auto it = ns_->set.find(name);
  if (it == ns_->set.end()) return Template();
  return Template(it->second, ns_);
}

std::vector<Template> Template::Templates() const {
  std::lock_guard lock(ns_->mu);
  std::vector<Template> out;
  for (const auto& [name, rec] : ns_->set) out.push_back(Template(rec, ns_));
  return out;
}

std::string Template::DefinedTemplates() const { return text().DefinedTemplates(); }

std::shared_ptr<tmpl::Tree> Template::tree() const { return text().tree(); }

std::optional<std::string> Template::TreeString() const {
  std::lock_guard lock(ns_->mu);
  std::shared_ptr<tmpl::Tree> t = rec_->text.tree();
  if (!t || !t->root()) return std::nullopt;
  return t->String();
}

Error Template::Execute(std::string& out, const Value& data) const {
  return ns_->Run(rec_, out, data);
}

Error Template::ExecuteTemplate(std::string& out, std::string_view name, const Value& data) const {
  std::shared_ptr<HtmlRecord> rec;
  {
    std::shared_lock lock(ns_->mu);
    auto it = ns_->set.find(name);
    if (it == ns_->set.end()) return NameSpaceError(Quote(name) + " is undefined");
    rec = it->second;
    if (rec->escape_err) return rec->escape_err;
    std::shared_ptr<tmpl::Tree> t = rec->text.tree();
    if (!t || !t->root()) return NameSpaceError(Quote(name) + " is an incomplete template");
  }
  return ns_->Run(rec, out, data);
}

Result<Template> Template::Clone() const {
  std::lock_guard lock(ns_->mu);
  for (const auto& [name, rec] : ns_->set) {
    if (rec->executed) {
      return {Template(),
              NameSpaceError("cannot Clone " + Quote(rec_->name) + " after it has executed")};
    }
  }
  auto ns = std::make_shared<HtmlNameSpace>();
  tmpl::Template text = rec_->text.Clone(tmpl::Template::TreeCopy::kCopy);
  ns->text_root = text;
  std::shared_ptr<HtmlRecord> self = ns->NewRecord(rec_->name, text);
  for (const tmpl::Template& x : text.Templates()) {
    if (x.Name() == rec_->name) continue;
    ns->NewRecord(x.Name(), x);
  }
  // Records without a tree are kept too.
  for (const auto& [name, rec] : ns_->set) {
    if (!ns->set.count(name)) ns->NewRecord(name, text.NewAssociated(name));
  }
  return {Template(std::move(self), std::move(ns)), Error()};
}

}  // namespace vorn::htmltmpl
