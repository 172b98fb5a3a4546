// Finding the command the arguments name, and running it.
#include <errno.h>

#include <fstream>
#include <iterator>

#include "platform/format/strconv.h"
#include "tresk/tresk.h"

namespace vorn::tresk {

namespace {

// The process arguments after the program's path.
Args ProcessArgs() {
  // The kernel ends each argument with a NUL byte. Cutting at those bytes keeps empty arguments:
  // "a\0\0b\0" gives a, an empty string and b.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Args args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  // The first entry is the program itself. If the file can't be read the list is empty, hence the
  // check.
  if (!args.empty()) args.erase(args.begin());
  return args;
}

std::string ProgramBaseName() {
  std::string_view p = program_invocation_name ? program_invocation_name : "";
  size_t slash = p.rfind('/');
  return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

// The list without the first element equal to x; the list itself when none is.
Args argsMinusFirstX(const Args& args, const std::string& x) {
  for (size_t i = 0; i < args.size(); ++i) {
    // {"-s", "server", "server"} loses its first "server", the flag's value, yet what is left
    // reads the same because the two strings are equal.
    if (args[i] == x) {
      Args out(args.begin(), args.begin() + static_cast<long>(i));
      out.insert(out.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      return out;
    }
  }
  return args;
}

}  // namespace

bool Command::isBooleanFlag(std::string_view name) {
  morsk::Flag* f = Flags()->Lookup(name);
  return f && f->Value->Type() == "bool";
}

bool Command::isBooleanShortFlag(std::string_view name) {
  bool result = false;
  Flags()->VisitAll([&](morsk::Flag* f) {
    if (f->Shorthand == name && f->Value->Type() == "bool") result = true;
  });
  return result;
}

Args Command::stripFlags(const Args& args) {
  if (args.empty()) return args;
  // Inherited flags must be merged first, or the boolean lookups below would take them for flags
  // with a value. For {"-s", "site", "server"}, -s makes a value due, site is consumed as that
  // value and server remains.
  mergePersistentFlags();
  Args commands;
  bool in_quote = false;
  bool value_due = false;
  for (const std::string& y : args) {
    if (!in_quote) {
      bool has_eq = y.find('=') != std::string::npos;
      if (y.starts_with("\"") || y.find("=\"") != std::string::npos) {
        // Words from an opening quote to a closing one are dropped, so {"\"a", "b\"", "server"}
        // gives just server.
        in_quote = true;
      } else if (y.starts_with("--") && !has_eq) {
        // An unknown flag counts as one that takes a value: in {"--nosuch", "server"} the word
        // server is swallowed, so the root is chosen and its parse reports the flag.
        value_due = !isBooleanFlag(std::string_view(y).substr(2));
      } else if (y.starts_with("-") && !has_eq && y.size() == 2 &&
                 !isBooleanShortFlag(std::string_view(y).substr(1))) {
        value_due = true;
      } else if (value_due) {
        value_due = false;
      } else if (y.empty()) {
        // dropped
      } else if (!y.starts_with("-")) {
        commands.push_back(y);
        value_due = false;
      }
    }
    // Tested outside the branch above so that one word can both open and close a quote.
    if (y.ends_with("\"") && !y.ends_with("\\\"")) in_quote = false;
  }
  return commands;
}

Command::Found Command::innerfind(Command* c, const Args& args) {
  Args words = c->stripFlags(args);
  if (words.empty()) return {c, args, Error()};
  const std::string& w = words[0];
  std::vector<Command*> candidates;
  for (Command* child : c->commands_) {
    // An exact name or alias ends the search at once, whatever prefix candidates were gathered
    // before it. The matched word is removed and the child searches the rest with its own flags.
    if (child->Name() == w || child->HasAlias(w)) return innerfind(child, argsMinusFirstX(args, w));
    if (EnablePrefixMatching) {
      if (child->Name().starts_with(w)) candidates.push_back(child);
      for (const std::string& alias : child->Aliases) {
        if (alias.starts_with(w)) candidates.push_back(child);
      }
    }
  }
  if (candidates.size() == 1) return innerfind(candidates[0], argsMinusFirstX(args, w));
  return {c, args, Error()};
}

std::string Command::findSuggestions(const std::string& word) {
  if (DisableSuggestions) return "";
  if (SuggestionsMinimumDistance <= 0) SuggestionsMinimumDistance = 2;
  std::string block;
  for (const std::string& name : SuggestionsFor(word)) block += "\t" + name + "\n";
  if (block.empty()) return "";
  return "\n\nDid you mean this?\n" + block;
}

Command::Found Command::Find(const Args& args) {
  Found found = innerfind(this, args);
  Args words = found.command->stripFlags(found.args);
  // Left-over words are an error just at the command Find was called on, and if it has children;
  // deeper down they become arguments, as in "convert nosuch".
  if (found.command->HasSubCommands() && found.command == this && !words.empty()) {
    found.err = Error("unknown command " + Quote(words[0]) + " for " +
                      Quote(found.command->CommandPath()) + findSuggestions(words[0]));
  }
  return found;
}

void Command::initHelpCmd() {
  if (!help_command_) {
    // A root without children gets no help command, so "help" stays an ordinary argument there.
    if (commands_.empty()) return;
    // The shared pointer keeps the command alive, since the tree stores a bare one.
    own_help_command_ = std::make_shared<Command>();
    Command* help = own_help_command_.get();
    help->Use = "help [command]";
    help->Short = "Help about any command";
    help->Long = "Help provides help for any command in the application.\n    Simply type " +
                 Name() + " help [path to command] for full details.";
    // The walk in execute stops at the nearest persistent hook, so these empty ones keep the
    // root's hooks from running for help.
    help->PersistentPreRun = [](Command*, const Args&) {};
    help->PersistentPostRun = [](Command*, const Args&) {};
    help->Run = [](Command* c, const Args& args) {
      Found f = c->Root()->Find(args);
      if (!f.command || f.err) {
        List words(types::ListOfString());
        for (const std::string& a : args) words.push_back(Value::String(a));
        c->Printf("Unknown help topic %#q.", Value(words));
        (void)c->Root()->Usage();
        return;
      }
      f.command->HelpFunc()(f.command, args);
    };
    help_command_ = help;
  }
  AddCommand(help_command_);
}

void Command::initHelpFlag() {
  // A flag named help that already exists is kept, whatever its type.
  if (!Flags()->Lookup("help")) Flags()->BoolP("help", "h", false, "help for " + Name());
}

Error Command::Execute() { return ExecuteC().second; }

std::pair<Command*, Error> Command::ExecuteC() {
  if (parent_) return Root()->ExecuteC();
  initHelpCmd();
  Args args;
  std::string base = ProgramBaseName();
  // Under these program names an empty args_ is taken as it is, so the test runner's own arguments
  // don't reach the commands.
  if (!args_.empty() || base == "tresk.test" || base == "tresk_test") {
    args = args_;
  } else {
    args = ProcessArgs();
  }
  Found found = Find(args);
  if (found.err) {
    Command* c = found.command ? found.command : this;
    if (!c->SilenceErrors) {
      c->Println("Error:", found.err.message());
      c->Printf("Run '%v --help' for usage.\n", c->CommandPath());
    }
    return {c, found.err};
  }
  Command* cmd = found.command;
  Error err = cmd->execute(found.args);
  if (!err) return {cmd, Error()};
  if (!cmd->SilenceErrors && !SilenceErrors) {
    // ErrHelp is a request for help rather than a failure; once help is shown the caller gets an
    // empty error.
    if (err.Is(morsk::ErrHelp())) {
      cmd->HelpFunc()(cmd, args);
      return {cmd, Error()};
    }
    Println("Error:", err.message());
  }
  if (!cmd->SilenceUsage && !SilenceUsage) Println(cmd->UsageString());
  return {cmd, err};
}

Error Command::execute(const Args& a) {
  if (!Deprecated.empty()) Printf("Command %q is deprecated, %s\n", Name(), Deprecated);
  // Precedes the parse because GetBool below reads this flag's parsed value.
  initHelpFlag();
  if (Error err = ParseFlags(a)) return err;
  auto [help, err] = Flags()->GetBool("help");
  if (err) {
    Println("\"help\" flag declared as non-bool. Please correct your code");
    return err;
  }
  if (help || !Runnable()) return morsk::ErrHelp();
  for (const auto& init : initializers) init();
  const Args arg_wo_flags = Flags()->Args();

  // The nearest command with a persistent hook supplies it, its error-returning form first, and an
  // ancestor's hook is then skipped. The hook receives the command being run, not its owner.
  for (Command* p = this; p; p = p->parent_) {
    if (p->PersistentPreRunE) {
      if (Error e = p->PersistentPreRunE(this, arg_wo_flags)) return e;
      break;
    }
    if (p->PersistentPreRun) {
      p->PersistentPreRun(this, arg_wo_flags);
      break;
    }
  }
  if (PreRunE) {
    if (Error e = PreRunE(this, arg_wo_flags)) return e;
  } else if (PreRun) {
    PreRun(this, arg_wo_flags);
  }
  if (RunE) {
    // An error returns at once, so the post hooks don't run after a failed handler.
    if (Error e = RunE(this, arg_wo_flags)) return e;
  } else {
    Run(this, arg_wo_flags);
  }
  if (PostRunE) {
    if (Error e = PostRunE(this, arg_wo_flags)) return e;
  } else if (PostRun) {
    PostRun(this, arg_wo_flags);
  }
  for (Command* p = this; p; p = p->parent_) {
    if (p->PersistentPostRunE) {
      if (Error e = p->PersistentPostRunE(this, arg_wo_flags)) return e;
      break;
    }
    if (p->PersistentPostRun) {
      p->PersistentPostRun(this, arg_wo_flags);
      break;
    }
  }
  return Error();
}

}  // namespace vorn::tresk
