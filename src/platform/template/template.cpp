// Name spaces of templates: registration of parsed trees, lookup, the
// function table, options, cloning and execution by name.
#include "platform/template/template.h"

#include <mutex>
#include <shared_mutex>

#include "platform/format/strconv.h"
#include "platform/template/parse.h"

namespace vorn::tmpl {

// A named template's state, shared by the handles to it and, once a tree has been added, by the
// name space's map. The name is set before the record is shared, so it is read without the lock.
struct Record {
  std::string name;
  // Guarded by the name space's lock.
  std::shared_ptr<Tree> tree;
  // Like the tree, the delimiters are read and written under the lock, since Delims may run while
  // another thread parses.
  std::string left_delim;
  std::string right_delim;
};

// The state that all handles of a name space share, and the resolver the executor calls back.
// Resolve takes the lock itself; Associate, AddTree and DefinedTemplates rely on the caller
// holding it, because locking a shared_mutex twice on one thread is undefined.
struct NameSpace : TemplateResolver {
  mutable std::shared_mutex mu;
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, std::shared_ptr<Record>, std::less<>> tmpl;
  // A published table is not modified: Funcs swaps in a changed copy, so a run or parse that holds
  // the old pointer keeps a consistent table.
  std::shared_ptr<const FuncTable> funcs = std::make_shared<FuncTable>();
  MissingKey missing_key = MissingKey::kInvalid;

  // An unknown name yields a null tree without an error, leaving the message to the caller. The
  // returned pointer keeps the tree alive after the lock is released.
  Result<std::shared_ptr<const Tree>> Resolve(std::string_view name) const override {
    std::shared_lock lock(mu);
    auto it = tmpl.find(name);
    if (it == tmpl.end()) return {nullptr, Error()};
    return {it->second->tree, Error()};
  }

  // Stores tree under the record's name by the rules for adding trees.
  // True when the record now holds it.
  Result<bool> Associate(const std::shared_ptr<Record>& rec, const std::shared_ptr<Tree>& tree) {
    auto it = tmpl.find(rec->name);
    if (it != tmpl.end()) {
      bool old_empty = !it->second->tree || it->second->tree->IsEmpty();
      // Tested before the redefinition check, so a blank definition of a name already taken is
      // dropped without an error. A blank tree under a new name is registered.
      if (tree->IsEmpty()) return {false, Error()};
      if (!old_empty) {
        return {false, Error("template: redefinition of template " + Quote(rec->name))};
      }
    }
    // The map entry is pointed at rec; the earlier record is not updated, and handles to it keep
    // what they had.
    tmpl[rec->name] = rec;
    return {true, Error()};
  }

  // As Template::AddParseTree, with the lock held.
  Result<std::shared_ptr<Record>> AddTree(const std::shared_ptr<Record>& self,
                                          const std::string& name, std::shared_ptr<Tree> tree) {
    // A tree under the template's own name goes into its own record, so existing handles see it.
    // Another name gets a fresh record with the same delimiters.
    std::shared_ptr<Record> rec = self;
    if (name != self->name) {
      rec = std::make_shared<Record>();
      rec->name = name;
      rec->left_delim = self->left_delim;
      rec->right_delim = self->right_delim;
    }
    auto [replace, err] = Associate(rec, tree);
    if (err) return {nullptr, err};
    // If the tree was dropped, a record made above is returned without a tree and stays out of the
    // map.
    if (replace) rec->tree = std::move(tree);
    return {rec, Error()};
  }

  std::string DefinedTemplates() const {
    std::string names;
    for (const auto& [name, rec] : tmpl) {
      if (!rec->tree || !rec->tree->root()) continue;
      if (!names.empty()) names += ", ";
      names += Quote(name);
    }
    return names.empty() ? "" : "; defined templates are: " + names;
  }
};

Template Template::New(std::string name) {
  auto rec = std::make_shared<Record>();
  rec->name = std::move(name);
  return Template(std::move(rec), std::make_shared<NameSpace>());
}

Template Template::NewAssociated(std::string name) const {
  auto rec = std::make_shared<Record>();
  rec->name = std::move(name);
  // Delims may be writing this template's delimiters on another thread.
  std::shared_lock lock(ns_->mu);
  rec->left_delim = rec_->left_delim;
  rec->right_delim = rec_->right_delim;
  return Template(std::move(rec), ns_);
}

const std::string& Template::Name() const { return rec_->name; }

void Template::Delims(std::string left, std::string right) const {
  std::unique_lock lock(ns_->mu);
  rec_->left_delim = std::move(left);
  rec_->right_delim = std::move(right);
}

Error Template::Funcs(const FuncMap& funcs) const {
  // The whole map is checked before the table is touched, so one bad entry leaves the table as it
  // was.
  for (const auto& [name, fn] : funcs) {
    const FuncObject* f = AsFunc(fn);
    if (f == nullptr) return Error("value for " + name + " not a function");
    const Signature& sig = f->signature();
    // A single result is enough to pass; any other count must satisfy GoodSignature.
    if (!GoodSignature(sig) && sig.num_results != 1) {
      return Error("can't install method/function " + Quote(name) + " with " +
                   std::to_string(sig.num_results) + " results");
    }
  }
  NameSpace& ns = *ns_;
  std::unique_lock lock(ns.mu);
  // Copying under the exclusive lock keeps two simultaneous calls from losing each other's
  // entries.
  auto table = std::make_shared<FuncTable>(*ns.funcs);
  for (const auto& [name, fn] : funcs) (*table)[name] = fn;
  ns.funcs = std::move(table);
  return Error();
}

Error Template::Option(std::string_view option) const {
  if (option.empty()) return Error("empty option string");
  MissingKey mk;
  if (option == "missingkey=default" || option == "missingkey=invalid") {
    mk = MissingKey::kInvalid;
  } else if (option == "missingkey=zero") {
    mk = MissingKey::kZero;
  } else if (option == "missingkey=error") {
    mk = MissingKey::kError;
  } else {
    return Error("unrecognized option: " + std::string(option));
  }
  // Reached only with a recognised option, so a bad string leaves the setting alone.
  std::unique_lock lock(ns_->mu);
  ns_->missing_key = mk;
  return Error();
}

// The checker owns a snapshot of the table and needs no lock when called; functions installed
// afterwards are unknown to it.
FunctionCheck Template::FunctionChecker() const {
  std::shared_ptr<const FuncTable> funcs;
  {
    std::shared_lock lock(ns_->mu);
    funcs = ns_->funcs;
  }
  return [funcs](std::string_view name) { return FindFunction(funcs.get(), name) != nullptr; };
}

// Reads the delimiters under a shared lock, parses with no lock held, then adds the trees under
// the exclusive lock. The gap is needed because FunctionChecker locks too.
Error Template::Parse(std::string_view text) const {
  NameSpace& ns = *ns_;
  std::string left, right;
  {
    std::shared_lock lock(ns.mu);
    left = rec_->left_delim;
    right = rec_->right_delim;
  }
  auto [trees, err] = tmpl::Parse(rec_->name, text, left, right, FunctionChecker());
  if (err) return err;
  std::unique_lock lock(ns.mu);
  for (auto& tree : trees) {
    // Copied first, because the tree is moved away in the call that also takes the name.
    std::string name = tree->name();
    auto [rec, add_err] = ns.AddTree(rec_, name, std::move(tree));
    // Trees added by earlier rounds of the loop stay registered.
    if (add_err) return add_err;
  }
  return Error();
}

Result<Template> Template::AddParseTree(const std::string& name, std::shared_ptr<Tree> tree) const {
  // Associate dereferences the tree, so null has to stop here.
  if (!tree) return {Template(), Error("template: no parse tree for " + Quote(name))};
  std::unique_lock lock(ns_->mu);
  auto [rec, err] = ns_->AddTree(rec_, name, std::move(tree));
  if (err) return {Template(), err};
  return {Template(rec, ns_), Error()};
}

Template Template::Lookup(std::string_view name) const {
  std::shared_lock lock(ns_->mu);
  auto it = ns_->tmpl.find(name);
  if (it == ns_->tmpl.end()) return Template();
  return Template(it->second, ns_);
}

std::vector<Template> Template::Templates() const {
  std::shared_lock lock(ns_->mu);
  std::vector<Template> out;
  out.reserve(ns_->tmpl.size());
  for (const auto& [name, rec] : ns_->tmpl) out.push_back(Template(rec, ns_));
  return out;
}

std::string Template::DefinedTemplates() const {
  std::shared_lock lock(ns_->mu);
  return ns_->DefinedTemplates();
}

std::shared_ptr<Tree> Template::tree() const {
  std::shared_lock lock(ns_->mu);
  return rec_->tree;
}

ExecEnv Template::Env() const {
  std::shared_lock lock(ns_->mu);
  ExecEnv env;
  env.funcs = ns_->funcs;
  env.missing_key = ns_->missing_key;
  // A plain pointer: whoever uses the environment must keep a handle to this name space meanwhile.
  env.resolver = ns_.get();
  return env;
}

// Takes everything it needs under the lock and runs after releasing it, so a table function may
// execute or parse templates of the same name space.
Error Template::Execute(std::string& out, const Value& data) const {
  std::shared_ptr<Tree> tree;
  ExecEnv env;
  std::string defined;
  {
    std::shared_lock lock(ns_->mu);
    tree = rec_->tree;
    env.funcs = ns_->funcs;
    env.missing_key = ns_->missing_key;
    // This handle keeps the name space, and so the resolver, alive.
    env.resolver = ns_.get();
    // Gathered while the lock is still held, through the name space's own method, as the Template
    // one would lock again.
    if (!tree || !tree->root()) defined = ns_->DefinedTemplates();
  }
  if (!tree || !tree->root()) {
    return Error("template: " + rec_->name + ": " + Quote(rec_->name) +
                 " is an incomplete or empty template" + defined);
  }
  return ExecuteTree(out, *tree, rec_->name, data, env);
}

Error Template::ExecuteTemplate(std::string& out, std::string_view name, const Value& data) const {
  Template t = Lookup(name);
  if (!t) {
    return Error("template: no template " + Quote(name) + " associated with template " +
                 Quote(rec_->name));
  }
  return t.Execute(out, data);
}

Template Template::Clone(TreeCopy copy) const {
  auto ns = std::make_shared<NameSpace>();
  auto self = std::make_shared<Record>();
  std::shared_lock lock(ns_->mu);
  // Sharing suffices by default because trees do not change once parsed. A null tree stays null.
  auto copy_tree = [copy](std::shared_ptr<Tree>& t) {
    if (copy == TreeCopy::kCopy && t) t = t->Copy(t->name());
  };
  *self = *rec_;
  copy_tree(self->tree);
  // Copying the pointer is enough: Funcs on either side builds a new table, and the two spaces
  // part there.
  ns->funcs = ns_->funcs;
  ns->missing_key = ns_->missing_key;
  for (const auto& [name, rec] : ns_->tmpl) {
    // Uses self for this name so that the returned handle and a lookup of the name reach the same
    // record. An unregistered name is not added.
    if (name == rec_->name) {
      ns->tmpl[name] = self;
      continue;
    }
    // Separate records keep later delimiters and trees of one space out of the other.
    auto r = std::make_shared<Record>(*rec);
    copy_tree(r->tree);
    ns->tmpl[name] = std::move(r);
  }
  return Template(std::move(self), std::move(ns));
}

}  // namespace vorn::tmpl
