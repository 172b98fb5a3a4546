// FlagSet: definition, normalisation, lookup, marks, visiting order, usage
// lines and the process-wide set.
#include <errno.h>

#include <iostream>

#include "morsk/morsk.h"
#include "platform/format/strconv.h"

namespace vorn::morsk {

// The sentinel is a function-local static, so it is built on first use, even from another file's
// static initialiser, and callers share one object to test against with Is().
const Error& ErrHelp() {
  static const Error err = Error::Sentinel("morsk: help requested");
  return err;
}

std::shared_ptr<FlagSet> NewFlagSet(std::string_view name, ErrorHandling policy) {
  auto set = std::make_shared<FlagSet>();
  set->Init(name, policy);
  set->SetInterspersed(true);
  return set;
}

// Init leaves the flags and the interspersed setting alone, which is why NewFlagSet sets the
// latter itself. The dash count starts at -1 because 0 is a real result: it means "--" came before
// any positional argument.
void FlagSet::Init(std::string_view name, ErrorHandling policy) {
  name_ = std::string(name);
  error_handling_ = policy;
  args_len_at_dash_ = -1;
}

NormalizeFunc FlagSet::GetNormalizeFunc() const {
  if (normalize_name_func_) return normalize_name_func_;
  return [](FlagSet*, std::string_view name) { return NormalizedName(name); };
}

NormalizedName FlagSet::normalizeFlagName(std::string_view name) const {
  if (!normalize_name_func_) return NormalizedName(name);
  // Lookups are const but the callback type takes a mutable FlagSet*, hence the cast.
  return normalize_name_func_(const_cast<FlagSet*>(this), name);
}

void FlagSet::SetNormalizeFunc(NormalizeFunc f) {
  normalize_name_func_ = std::move(f);
  // Re-key a snapshot of the flags defined so far.
  std::vector<std::pair<NormalizedName, FlagPtr>> snapshot(formal_.begin(), formal_.end());
  // Looping over the copy lets the body erase and insert in formal_ without disturbing its own
  // iteration. With a function that maps baseUrl to baseURL, the old key goes, the same Flag
  // returns under baseURL, and its Name follows so that messages and usage lines agree with the
  // key.
  for (auto& [key, flag] : snapshot) {
    formal_.erase(key);
    NormalizedName nname = normalizeFlagName(key);
    flag->Name = nname;
    formal_[nname] = flag;
  }
}

std::ostream& FlagSet::out() const { return output_ ? *output_ : std::cerr; }

namespace {

// The flags of a map in ascending byte order of their keys, taken afresh so
// that flags the callback adds are not visited.
std::vector<FlagPtr> Sorted(const std::map<NormalizedName, FlagPtr>& m) {
  // The copied pointers also keep each Flag alive for the whole visit, whatever the callback does
  // to the map.
  std::vector<FlagPtr> out;
  out.reserve(m.size());
  for (const auto& [key, flag] : m) out.push_back(flag);  // std::map orders by bytes
  return out;
}

}  // namespace

// ---- definition ----

Flag* FlagSet::VarPF(std::shared_ptr<morsk::Value> value, std::string_view name,
                     std::string_view shorthand, std::string_view usage) {
  auto flag = std::make_shared<Flag>();
  flag->Name = std::string(name);
  flag->Shorthand = std::string(shorthand);
  flag->Usage = std::string(usage);
  // The default text must be read before the next line moves value away. It is a snapshot, so
  // later changes to the value do not alter the default shown in usage.
  flag->DefValue = value->String();
  flag->Value = std::move(value);
  AddFlag(flag);
  return flag.get();
}

void FlagSet::VarP(std::shared_ptr<morsk::Value> value, std::string_view name,
                   std::string_view shorthand, std::string_view usage) {
  VarPF(std::move(value), name, shorthand, usage);
}

void FlagSet::Var(std::shared_ptr<morsk::Value> value, std::string_view name,
                  std::string_view usage) {
  VarPF(std::move(value), name, "", usage);
}

void FlagSet::AddFlag(FlagPtr flag) {
  // A name clash is detected on the normalised key and throws before the set is changed.
  NormalizedName key = normalizeFlagName(flag->Name);
  if (formal_.count(key)) {
    std::string msg = name_ + " flag redefined: " + flag->Name;
    out() << msg << "\n";
    throw Panic(msg);
  }
  flag->Name = key;
  // From here the flag is defined by name. The shorthand checks below run afterwards, so when one
  // of them throws, the flag can still be found by its long name but has no letter.
  formal_[key] = flag;
  if (flag->Shorthand.empty()) return;
  // The size is in bytes, so a single non-ASCII letter in UTF-8 is refused as well.
  if (flag->Shorthand.size() > 1) {
    out() << name_ << " shorthand more than ASCII character: " << flag->Shorthand << "\n";
    throw Panic("shorthand is more than one character");
  }
  char c = flag->Shorthand[0];
  auto used = shorthands_.find(c);
  if (used != shorthands_.end()) {
    // A plain char may be signed; the cast keeps byte 0xE9 as 233 instead of -23.
    out() << name_ << " shorthand reused: " << QuoteRune(static_cast<unsigned char>(c)) << " for "
          << flag->Name << " already used for " << used->second->Name << "\n";
    throw Panic("shorthand redefinition");
  }
  shorthands_[c] = flag;
}

void FlagSet::AddFlagSet(FlagSet* other) {
  if (!other) return;
  // A name this set already has wins and the other flag is skipped. Flags taken over are shared,
  // not copied, so a value set through one set is seen in both. A shorthand clash still throws
  // from AddFlag, with the earlier flags already added.
  for (const FlagPtr& f : Sorted(other->formal_)) {
    if (!Lookup(f->Name)) AddFlag(f);
  }
}

// ---- lookup and change ----

Flag* FlagSet::Lookup(std::string_view name) const { return LookupShared(name).get(); }

FlagPtr FlagSet::LookupShared(std::string_view name) const {
  auto it = formal_.find(normalizeFlagName(name));
  return it == formal_.end() ? nullptr : it->second;
}

bool FlagSet::Changed(std::string_view name) const {
  Flag* f = Lookup(name);
  return f && f->Changed;
}

Error FlagSet::Set(std::string_view name, std::string_view value) {
  NormalizedName key = normalizeFlagName(name);
  auto it = formal_.find(key);
  if (it == formal_.end()) return Error("no such flag -" + std::string(name));
  FlagPtr flag = it->second;
  // A rejected value returns here, before the flag is recorded in actual_ or marked as changed.
  if (Error err = flag->Value->Set(value)) return err;
  actual_[normalizeFlagName(flag->Name)] = flag;
  flag->Changed = true;
  if (!flag->Deprecated.empty()) {
    std::cerr << "Flag --" << flag->Name << " has been deprecated, " << flag->Deprecated << "\n";
  }
  return Error();
}

Error FlagSet::SetAnnotation(std::string_view name, std::string_view key,
                             std::vector<std::string> values) {
  auto it = formal_.find(normalizeFlagName(name));
  if (it == formal_.end()) return Error("no such flag -" + std::string(name));
  it->second->Annotations[std::string(key)] = std::move(values);
  return Error();
}

Error FlagSet::MarkDeprecated(std::string_view name, std::string_view usage_message) {
  Flag* f = Lookup(name);
  if (!f) return Error("flag " + Quote(name) + " does not exist");
  // An empty message cannot be stored, because an empty Deprecated is how Set and FlagUsages
  // recognise a flag that is not deprecated.
  if (usage_message.empty()) {
    return Error("deprecated message for flag " + Quote(name) + " must be set");
  }
  f->Deprecated = std::string(usage_message);
  return Error();
}

Error FlagSet::MarkShorthandDeprecated(std::string_view name, std::string_view usage_message) {
  Flag* f = Lookup(name);
  if (!f) return Error("flag " + Quote(name) + " does not exist");
  if (usage_message.empty()) {
    return Error("deprecated message for flag " + Quote(name) + " must be set");
  }
  // Only the letter is affected: FlagUsages then lists the flag by its long name alone.
  f->ShorthandDeprecated = std::string(usage_message);
  return Error();
}

Error FlagSet::MarkHidden(std::string_view name) {
  Flag* f = Lookup(name);
  if (!f) return Error("flag " + Quote(name) + " does not exist");
  f->Hidden = true;
  return Error();
}

void FlagSet::VisitAll(const std::function<void(Flag*)>& fn) const {
  for (const FlagPtr& f : Sorted(formal_)) fn(f.get());
}

void FlagSet::Visit(const std::function<void(Flag*)>& fn) const {
  for (const FlagPtr& f : Sorted(actual_)) fn(f.get());
}

std::string FlagSet::Arg(int i) const {
  // The range check is done on the signed index, so -1 gives an empty string instead of becoming a
  // huge size_t.
  if (i < 0 || i >= NArg()) return "";
  return args_[static_cast<size_t>(i)];
}

// ---- usage ----

std::string FlagSet::FlagUsages() const {
  std::string out;
  VisitAll([&out](Flag* f) {
    if (!f->Deprecated.empty() || f->Hidden) return;
    if (!f->Shorthand.empty() && f->ShorthandDeprecated.empty()) {
      out += "  -" + f->Shorthand + ", --" + f->Name;
    } else {
      // Six spaces match the width of "  -v, ", so the long names line up.
      out += "      --" + f->Name;
    }
    if (!f->NoOptDefVal.empty()) out += "[";
    out += "=";
    // String defaults are quoted so that an empty one shows as "". Brackets mark a flag whose
    // value may be left out, as in "  -l, --level[=0]: count".
    out += f->Value->Type() == "string" ? Quote(f->DefValue) : f->DefValue;
    if (!f->NoOptDefVal.empty()) out += "]";
    out += ": " + f->Usage + "\n";
  });
  return out;
}

void FlagSet::PrintDefaults() const { out() << FlagUsages(); }

void FlagSet::defaultUsage() const {
  out() << "Usage of " << name_ << ":\n";
  PrintDefaults();
}

void FlagSet::usage() const {
  // The process-wide set is recognised by its address and uses the namespace-level hook; an empty
  // hook there prints nothing, while other sets fall back to defaultUsage().
  if (this == &CommandLine()) {
    if (morsk::Usage) morsk::Usage();
  } else if (Usage) {
    Usage();
  } else {
    defaultUsage();
  }
}

Error FlagSet::failf(std::string text) const {
  Error err(text, ErrorCode::kInvalid);
  // The message goes out before the usage text, and the same text is returned to the caller in the
  // error.
  out() << text << "\n";
  usage();
  return err;
}

// ---- process-wide ----

FlagSet& CommandLine() {
  static FlagSet* set = [] {
    // The set is never deleted, so static destructors that run late can still use it.
    auto* s = new FlagSet();  // lives as long as the process
    s->Init(program_invocation_name ? program_invocation_name : "", ErrorHandling::ErrorExit);
    s->SetInterspersed(true);
    return s;
  }();
  return *set;
}

std::function<void()> Usage = [] {
  std::cerr << "Usage of " << CommandLine().name() << ":\n";
  PrintDefaults();
};

void PrintDefaults() { CommandLine().PrintDefaults(); }

}  // namespace vorn::morsk
