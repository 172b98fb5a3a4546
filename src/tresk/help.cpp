// Output streams, help and usage texts, listing tests and suggestions.
//
// The usage and help texts are built here directly rather than through a
// template engine; they are byte for byte what the framework's two built-in
// templates describe (see usageText and helpText).
#include <algorithm>
#include <iostream>

#include "platform/unicode/unicode.h"
#include "tresk/tresk.h"

namespace vorn::tresk {

namespace {

// Lower bounds for the column widths, used when a command has no parent or the parent's recorded
// maximum is smaller.
constexpr int kMinUsagePadding = 25;
constexpr int kMinCommandPathPadding = 11;
constexpr int kMinNamePadding = 11;

// A malformed byte decodes as kRuneError with width 1 and counts as no space, so trimming stops
// there and keeps the byte.
bool IsSpaceAt(unicode::Decoded d) {
  return !(d.rune == unicode::kRuneError && d.width == 1) && unicode::IsSpace(d.rune);
}

// Unicode simple case folding for the comparison of two texts.
bool EqualFold(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    auto da = unicode::DecodeRune(a), db = unicode::DecodeRune(b);
    // Runes match when either mapping agrees: "ſ" lowers to itself but shares the upper case "S"
    // with "s".
    if (da.rune != db.rune && unicode::ToLower(da.rune) != unicode::ToLower(db.rune) &&
        unicode::ToUpper(da.rune) != unicode::ToUpper(db.rune)) {
      return false;
    }
    // Each side moves by its own width, since matching runes can differ in bytes: "s" takes one,
    // "ſ" two.
    a.remove_prefix(static_cast<size_t>(da.width));
    b.remove_prefix(static_cast<size_t>(db.width));
  }
  return a.empty() && b.empty();
}

}  // namespace

// ---- template helpers ----

std::string TrimRightSpace(std::string_view s) {
  while (!s.empty() && IsSpaceAt(unicode::DecodeLastRune(s))) {
    s.remove_suffix(static_cast<size_t>(unicode::DecodeLastRune(s).width));
  }
  return std::string(s);
}

std::string Trim(std::string_view s) {
  while (!s.empty() && IsSpaceAt(unicode::DecodeRune(s))) {
    s.remove_prefix(static_cast<size_t>(unicode::DecodeRune(s).width));
  }
  return TrimRightSpace(s);
}

std::string Rpad(std::string_view s, int n) {
  std::string out(s);
  int count = static_cast<int>(unicode::RuneCount(s));
  if (count < n) out.append(static_cast<size_t>(n - count), ' ');
  return out;
}

// Edit distance by dynamic programming: d[i][j] holds the fewest insertions, deletions and
// substitutions that turn the first i bytes of s into the first j bytes of t. It works on bytes,
// so "é" against "e" costs 2.
int ld(std::string_view s_in, std::string_view t_in, bool ignore_case) {
  std::string s(s_in), t(t_in);
  if (ignore_case) {
    s = unicode::ToLower(s);
    t = unicode::ToLower(t);
  }
  std::vector<std::vector<int>> d(s.size() + 1, std::vector<int>(t.size() + 1));
  for (size_t i = 0; i <= s.size(); ++i) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= t.size(); ++j) d[0][j] = static_cast<int>(j);
  for (size_t j = 1; j <= t.size(); ++j) {
    for (size_t i = 1; i <= s.size(); ++i) {
      if (s[i - 1] == t[j - 1]) {
        d[i][j] = d[i - 1][j - 1];
      } else {
        // The three neighbours stand for deleting from s, inserting from t and substituting; the
        // loop order has filled them already.
        d[i][j] = 1 + std::min({d[i - 1][j], d[i][j - 1], d[i - 1][j - 1]});
      }
    }
  }
  return d[s.size()][t.size()];
}

// ---- output ----

std::ostream& Command::Out() {
  if (output_) return *output_;
  if (parent_) return parent_->Out();
  return std::cerr;
}

// Only a command without a parent falls back to standard output; a child hands over to Out, whose
// last resort is standard error.
std::ostream& Command::getOutOrStdout() {
  if (output_) return *output_;
  if (parent_) return parent_->Out();
  return std::cout;
}

void Command::write(std::string_view text) { Out() << text; }

namespace {

// The usage text of a command, as the built-in usage template writes it.
std::string usageText(Command* c) {
  // Each titled section brings its own leading blank line, so an absent one leaves no gap.
  std::string s = "Usage:";
  if (c->Runnable()) {
    s += "\n  " + c->UseLine();
    if (c->HasFlags()) s += " [flags]";
  }
  if (c->HasSubCommands()) s += "\n  " + c->CommandPath() + " [command]";
  if (!c->Aliases.empty()) s += "\n\nAliases:\n  " + c->NameAndAliases() + "\n";
  if (c->HasExample()) s += "\n\nExamples:\n" + c->Example;
  if (c->HasAvailableSubCommands()) {
    s += "\n\nAvailable Commands:";
    for (Command* child : c->Commands()) {
      if (child->IsAvailableCommand()) {
        s += "\n  " + Rpad(child->Name(), child->NamePadding()) + " " + child->Short;
      }
    }
  }
  if (c->HasLocalFlags()) s += "\n\nFlags:\n" + TrimRightSpace(c->LocalFlags()->FlagUsages());
  if (c->HasInheritedFlags()) {
    s += "\n\nGlobal Flags:\n" + TrimRightSpace(c->InheritedFlags()->FlagUsages());
  }
  if (c->HasHelpSubCommands()) {
    s += "\n\nAdditional help topics:";
    for (Command* child : c->Commands()) {
      if (child->IsHelpCommand()) {
        s += "\n  " + Rpad(child->CommandPath(), child->CommandPathPadding()) + " " + child->Short;
      }
    }
  }
  if (c->HasSubCommands()) {
    s += "\n\nUse \"" + c->CommandPath() +
         " [command] --help\" for more information about a command.";
  }
  return s + "\n";
}

// The help text: the description, then the usage text.
std::string helpText(Command* c) {
  std::string s;
  const std::string& text = !c->Long.empty() ? c->Long : c->Short;
  if (!text.empty()) s += Trim(text) + "\n\n";
  if (c->Runnable() || c->HasSubCommands()) s += c->UsageString();
  return s;
}

}  // namespace

// ---- printers ----

Command::UsageFunction Command::UsageFunc() {
  // The nearest function set on the way up wins, and Usage passes it the command asked about, not
  // the ancestor that owns it.
  for (Command* c = this; c; c = c->parent_) {
    if (c->usage_func_) return c->usage_func_;
  }
  return [](Command* c) -> Error {
    // The built-in usage text cannot fail on a command record.
    c->Out() << usageText(c);
    return Error();
  };
}

Command::HelpFunction Command::HelpFunc() {
  for (Command* c = this; c; c = c->parent_) {
    if (c->help_func_) return c->help_func_;
  }
  // The returned function ignores its arguments and prints help for the command HelpFunc was
  // called on; it holds a bare pointer, so that command must outlive it. A failure can only be
  // printed, as this function returns nothing.
  return [this](Command*, const Args&) {
    if (Error err = Help()) Println(err);
  };
}

Error Command::Usage() {
  mergePersistentFlags();
  return UsageFunc()(this);
}

std::string Command::UsageString() {
  std::ostream* saved = output_;
  std::ostringstream buf;
  // Out prefers output_, so usage printed through this command lands in buf, also from a replaced
  // usage function.
  output_ = &buf;
  (void)Usage();
  // The buffer dies with this call, so the pointer must go back first; a null one returns to null,
  // and the command follows its parents again.
  output_ = saved;
  return buf.str();
}

Error Command::Help() {
  mergePersistentFlags();
  // Help may land on standard output, whereas usage written through Out falls back to standard
  // error.
  getOutOrStdout() << helpText(this);
  return Error();
}

// ---- widths and listing tests ----

int Command::NamePadding() const {
  if (!parent_ || parent_->commands_max_name_len_ < kMinNamePadding) return kMinNamePadding;
  return parent_->commands_max_name_len_;
}

int Command::CommandPathPadding() const {
  if (!parent_ || parent_->commands_max_command_path_len_ < kMinCommandPathPadding) {
    return kMinCommandPathPadding;
  }
  return parent_->commands_max_command_path_len_;
}

int Command::UsagePadding() const {
  if (!parent_ || parent_->commands_max_use_len_ < kMinUsagePadding) return kMinUsagePadding;
  return parent_->commands_max_use_len_;
}

bool Command::IsAvailableCommand() const {
  if (!Deprecated.empty() || Hidden) return false;
  if (parent_ && parent_->help_command_ == this) return false;
  // A group without handler counts once some descendant is available; this and
  // HasAvailableSubCommands call each other down the tree.
  return Runnable() || HasAvailableSubCommands();
}

bool Command::HasAvailableSubCommands() const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [](Command* c) { return c->IsAvailableCommand(); });
}

bool Command::IsHelpCommand() const {
  if (Runnable() || !Deprecated.empty() || Hidden) return false;
  // all_of holds for no children, so a childless command without handler is a topic; one runnable,
  // hidden or deprecated descendant rules the whole group out.
  return std::all_of(commands_.begin(), commands_.end(),
                     [](Command* c) { return c->IsHelpCommand(); });
}

bool Command::HasHelpSubCommands() const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [](Command* c) { return c->IsHelpCommand(); });
}

std::string Command::NameAndAliases() const {
  std::string s = Name();
  for (const std::string& a : Aliases) s += ", " + a;
  return s;
}

std::vector<std::string> Command::SuggestionsFor(std::string_view typed_name) const {
  std::vector<std::string> out;
  std::string typed_lower = unicode::ToLower(typed_name);
  for (Command* c : commands_) {
    if (!c->IsAvailableCommand()) continue;
    std::string name = c->Name();
    // An empty typed_name is a prefix of every name and so suggests all available commands. "c" is
    // 6 edits from "convert" but matches as its prefix.
    if (ld(typed_name, name, true) <= SuggestionsMinimumDistance ||
        unicode::ToLower(name).starts_with(typed_lower)) {
      out.push_back(name);
    }
    for (const std::string& word : c->SuggestFor) {
      // SuggestFor words must match whole, apart from case; each match adds the name again, even
      // if it is already listed.
      if (EqualFold(typed_name, word)) out.push_back(name);
    }
  }
  return out;
}

}  // namespace vorn::tresk
