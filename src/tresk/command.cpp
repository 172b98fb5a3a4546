// Command records: names and paths, the tree, the flag sets and their views.
#include <algorithm>
#include <iostream>

#include "tresk/tresk.h"

namespace vorn::tresk {

// When set, innerfind also accepts the beginning of a child's name or alias, provided a single
// candidate results. It is one setting for the whole process, not for a tree.
bool EnablePrefixMatching = false;
// These run in list order on execution, after the flags parse and before the first hook, so they
// can read parsed values. The list is not emptied, so a second execution runs them again.
std::vector<std::function<void()>> initializers;

// ---- names and paths ----

std::string Command::Name() const {
  // A set name_ wins; otherwise the name is Use up to its first space, so "new [path]" gives
  // "new".
  if (!name_.empty()) return name_;
  size_t space = Use.find(' ');
  return space == std::string::npos ? Use : Use.substr(0, space);
}

bool Command::HasAlias(std::string_view word) const {
  return std::find(Aliases.begin(), Aliases.end(), word) != Aliases.end();
}

std::string Command::CommandPath() const {
  std::string path = Name();
  for (const Command* p = parent_; p; p = p->parent_) path = p->Name() + " " + path;
  return path;
}

std::string Command::UseLine() const {
  if (parent_) return parent_->CommandPath() + " " + Use;
  return Use;
}

Command* Command::Root() {
  Command* c = this;
  while (c->parent_) c = c->parent_;
  return c;
}

void Command::VisitParents(const std::function<void(Command*)>& fn) {
  for (Command* p = parent_; p; p = p->parent_) fn(p);
}

// ---- the tree ----

void Command::updateMaxima(Command* child) {
  // The maxima only grow here, and they count bytes. The path length depends on the child's
  // parent_, so that link must be set before the call.
  commands_max_use_len_ = std::max(commands_max_use_len_, static_cast<int>(child->Use.size()));
  commands_max_command_path_len_ =
      std::max(commands_max_command_path_len_, static_cast<int>(child->CommandPath().size()));
  commands_max_name_len_ = std::max(commands_max_name_len_, static_cast<int>(child->Name().size()));
}

void Command::AddCommand(Command* child) {
  if (child == this) throw Panic("Command can't be a child of itself");
  child->parent_ = this;
  updateMaxima(child);
  if (glob_norm_func_) child->SetGlobalNormalizationFunc(glob_norm_func_);
  // The list keeps the bare pointer, so the child has to outlive its place in the tree.
  commands_.push_back(child);
}

void Command::RemoveCommand(const std::vector<Command*>& children) {
  std::vector<Command*> kept;
  for (Command* c : commands_) {
    if (std::find(children.begin(), children.end(), c) != children.end()) {
      c->parent_ = nullptr;
    } else {
      kept.push_back(c);
    }
  }
  commands_ = std::move(kept);
  // Taking a child away can't lower a maximum by itself, so the three restart at zero and are
  // rebuilt from the children that stay.
  commands_max_use_len_ = commands_max_command_path_len_ = commands_max_name_len_ = 0;
  for (Command* c : commands_) updateMaxima(c);
}

void Command::ResetCommands() {
  commands_.clear();
  help_command_ = nullptr;
}

void Command::resetChildrensParents() {
  for (Command* c : commands_) c->parent_ = this;
}

void Command::SetGlobalNormalizationFunc(morsk::NormalizeFunc f) {
  Flags()->SetNormalizeFunc(f);
  PersistentFlags()->SetNormalizeFunc(f);
  glob_norm_func_ = f;
  for (Command* c : commands_) c->SetGlobalNormalizationFunc(f);
}

// ---- flags ----

std::shared_ptr<morsk::FlagSet> Command::newSet() {
  auto set = morsk::NewFlagSet(Name(), morsk::ErrorHandling::ErrorReturn);
  if (!flag_error_buf_) flag_error_buf_ = std::make_shared<std::ostringstream>();
  // The set gets a bare pointer to the buffer that flag_error_buf_ owns. Sets made between two
  // resets write to the same buffer, and errorMsgFromParse reads it.
  set->SetOutput(flag_error_buf_.get());
  return set;
}

morsk::FlagSet* Command::Flags() {
  if (!flags_) flags_ = newSet();
  return flags_.get();
}

morsk::FlagSet* Command::PersistentFlags() {
  if (!morsks_) morsks_ = newSet();
  return morsks_.get();
}

void Command::ResetFlags() {
  // The buffer is replaced first, because newSet passes on the address of the current one.
  flag_error_buf_ = std::make_shared<std::ostringstream>();
  flags_ = newSet();
  morsks_ = newSet();
}

namespace {

// Every flag of from that to does not hold by name, added as the same record.
void AddMissing(morsk::FlagSet* to, const morsk::FlagSet& from) {
  std::vector<morsk::FlagPtr> flags;
  // LookupShared yields the owning pointer, so both sets hold one record and a value parsed
  // through one is visible through the other.
  from.VisitAll([&](morsk::Flag* f) { flags.push_back(from.LookupShared(f->Name)); });
  for (auto& f : flags) {
    if (f && !to->Lookup(f->Name)) to->AddFlag(f);
  }
}

// Every flag of from added to to, in name order.
void AddAll(morsk::FlagSet* to, const morsk::FlagSet& from) {
  std::vector<morsk::FlagPtr> flags;
  from.VisitAll([&](morsk::Flag* f) { flags.push_back(from.LookupShared(f->Name)); });
  for (auto& f : flags) to->AddFlag(f);
}

std::shared_ptr<morsk::FlagSet> ViewSet(const std::string& name) {
  return morsk::NewFlagSet(name, morsk::ErrorHandling::ErrorReturn);
}

}  // namespace

void Command::mergePersistentFlags() {
  Flags();
  PersistentFlags();
  // The command's own flags are recorded once, before the loop below mixes inherited ones into
  // flags_. A flag declared after the first merge, as the help flag may be, is therefore absent
  // from lflags_.
  if (!lflags_) {
    lflags_ = newSet();
    AddAll(lflags_.get(), *flags_);
    AddAll(lflags_.get(), *morsks_);
  }
  // Walking upwards from the command lets the nearest declaration of a name win, as AddMissing
  // skips names already held.
  for (Command* x = this; x; x = x->parent_) {
    // The process-wide flags join the root's persistent set before that set is copied, so a
    // sub-command receives them too.
    if (!x->parent_) AddMissing(x->PersistentFlags(), morsk::CommandLine());
    if (x->HasPersistentFlags()) AddMissing(flags_.get(), *x->morsks_);
  }
}

std::shared_ptr<morsk::FlagSet> Command::LocalFlags() {
  mergePersistentFlags();
  auto local = ViewSet(Name());
  AddAll(local.get(), *lflags_);
  if (!parent_) AddMissing(local.get(), morsk::CommandLine());
  return local;
}

std::shared_ptr<morsk::FlagSet> Command::InheritedFlags() {
  mergePersistentFlags();
  auto inherited = ViewSet(Name());
  auto local = LocalFlags();
  for (Command* x = parent_; x; x = x->parent_) {
    if (!x->HasPersistentFlags()) continue;
    std::vector<morsk::FlagPtr> flags;
    x->morsks_->VisitAll(
        [&](morsk::Flag* f) { flags.push_back(x->morsks_->LookupShared(f->Name)); });
    for (auto& f : flags) {
      // A name declared by the command itself hides the ancestor's flag, and a nearer ancestor
      // hides a farther one.
      if (!inherited->Lookup(f->Name) && !local->Lookup(f->Name)) inherited->AddFlag(f);
    }
  }
  return inherited;
}

morsk::Flag* Command::persistentFlag(std::string_view name) {
  morsk::Flag* f = nullptr;
  if (HasPersistentFlags()) f = PersistentFlags()->Lookup(name);
  if (!f && parent_) f = parent_->persistentFlag(name);
  return f;
}

morsk::Flag* Command::Flag(std::string_view name) {
  morsk::Flag* f = Flags()->Lookup(name);
  if (!f) f = persistentFlag(name);
  return f;
}

Error Command::ParseFlags(const Args& args) {
  // Without the merge, an ancestor's flag such as -s after "server" would be unknown to the parse.
  mergePersistentFlags();
  return Flags()->Parse(args);
}

std::string Command::errorMsgFromParse() const {
  if (!flag_error_buf_) return "<nil>";
  std::string s = flag_error_buf_->str();
  return s.substr(0, s.find('\n'));
}

void Command::DebugFlags() {
  Println("DebugFlags called on", Name());
  std::function<void(Command*)> debug = [&](Command* x) {
    if (x->HasFlags() || x->HasPersistentFlags()) Println(x->Name());
    if (x->HasFlags()) {
      x->Flags()->VisitAll([&](morsk::Flag* f) {
        // A flag held in flags_ is marked [LP] when this command or an ancestor has it as
        // persistent, otherwise [L]; the second pass marks the remaining ones [P].
        std::string mark = x->persistentFlag(f->Name) ? "  [LP]" : "  [L]";
        Println("  -" + f->Shorthand + ",", "--" + f->Name, "[" + f->DefValue + "]", "",
                f->Value->String(), mark);
      });
    }
    if (x->HasPersistentFlags()) {
      x->PersistentFlags()->VisitAll([&](morsk::Flag* f) {
        if (x->HasFlags() && x->Flags()->Lookup(f->Name)) return;
        Println("  -" + f->Shorthand + ",", "--" + f->Name, "[" + f->DefValue + "]", "",
                f->Value->String(), "  [P]");
      });
    }
    if (x->flag_error_buf_) Println(x->flag_error_buf_->str());
    for (Command* c : x->commands_) debug(c);
  };
  debug(this);
}

}  // namespace vorn::tresk
