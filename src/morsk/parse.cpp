// GNU-style parsing of an argument list into a FlagSet.
#include <iostream>

#include "morsk/morsk.h"
#include "platform/exit/exit.h"
#include "platform/format/strconv.h"

namespace vorn::morsk {

namespace {

// True when the argument (a cluster's letters) names the shorthand before
// any "="; long arguments begin with "-" and never do.
bool containsShorthand(std::string_view arg, std::string_view shorthand) {
  // The test works because of what the callers pass as source: parseLongArg hands over the whole
  // argument with its dashes, parseShortArg only the letters not yet consumed, without the dash.
  if (!arg.empty() && arg[0] == '-') return false;
  return arg.substr(0, arg.find('=')).find(shorthand) != std::string_view::npos;
}

}  // namespace

// Stores the value first and records the flag only if that worked, so a refused value leaves
// Changed and actual_ as they were. source is the argument as typed and serves the error text and
// the shorthand check.
Error FlagSet::setFlag(const FlagPtr& flag, std::string_view value, std::string_view source) {
  if (Error err = flag->Value->Set(value)) {
    return failf("invalid argument " + Quote(value) + " for " + std::string(source) + ": " +
                 err.message());
  }
  // Keyed by name, so a flag given twice keeps one entry and NFlag counts flags, not occurrences.
  actual_[normalizeFlagName(flag->Name)] = flag;
  flag->Changed = true;
  if (!flag->Deprecated.empty()) {
    std::cerr << "Flag --" << flag->Name << " has been deprecated, " << flag->Deprecated << "\n";
  }
  if (!flag->ShorthandDeprecated.empty() && containsShorthand(source, flag->Shorthand)) {
    std::cerr << "Flag shorthand -" << flag->Shorthand << " has been deprecated, "
              << flag->ShorthandDeprecated << "\n";
  }
  return Error();
}

// Expects s to start with "--" and to be longer than that. next is the cursor of parseArgs, so
// advancing it here keeps a consumed value from being parsed again as an argument.
Error FlagSet::parseLongArg(const std::string& s, std::vector<std::string>& rest, size_t& next) {
  std::string_view name = std::string_view(s).substr(2);
  if (!name.empty() && (name[0] == '-' || name[0] == '=')) {
    return failf("bad flag syntax: " + s);
  }
  size_t eq = name.find('=');
  std::string_view name_part = name.substr(0, eq);
  auto it = formal_.find(normalizeFlagName(name_part));
  if (it == formal_.end()) {
    // Reached only when the set has no flag of that name, so a set can define its own "help".
    if (name_part == "help") {
      usage();
      return ErrHelp();
    }
    return failf("unknown flag: --" + std::string(name_part));
  }
  FlagPtr flag = it->second;
  std::string value;
  // The order decides what counts as the value. An "=" wins, even with nothing after it; then
  // NoOptDefVal applies without touching the next argument, so "--v false" leaves "false" as a
  // positional argument if v has such a default.
  if (eq != std::string_view::npos) {
    value = std::string(name.substr(eq + 1));
  } else if (!flag->NoOptDefVal.empty()) {
    value = flag->NoOptDefVal;
  } else if (next < rest.size()) {
    value = rest[next++];  // taken whatever it looks like
  } else {
    return failf("flag needs an argument: " + s);
  }
  return setFlag(flag, value, s);
}

Error FlagSet::parseShortArg(const std::string& s, std::vector<std::string>& rest, size_t& next) {
  std::string_view letters = std::string_view(s).substr(1);
  // Each pass handles one letter. In "-abc", a and b must have a NoOptDefVal for the loop to reach
  // c; the first flag without one takes the remaining letters as its value.
  while (!letters.empty()) {
    char c = letters[0];
    std::string_view r = letters;
    auto it = shorthands_.find(c);
    if (it == shorthands_.end()) {
      if (c == 'h') {
        usage();
        return ErrHelp();
      }
      // The cast keeps a byte above 127 from turning negative where char is signed.
      return failf("unknown shorthand flag: " + QuoteRune(static_cast<unsigned char>(c)) + " in -" +
                   std::string(r));
    }
    FlagPtr flag = it->second;
    if (r.size() > 2 && r[1] == '=') {
      return setFlag(flag, r.substr(2), r);
    }
    if (!flag->NoOptDefVal.empty()) {
      if (Error err = setFlag(flag, flag->NoOptDefVal, r)) return err;
      letters.remove_prefix(1);
      continue;
    }
    if (r.size() > 1) return setFlag(flag, r.substr(1), r);
    if (next < rest.size()) {
      std::string value = rest[next++];
      return setFlag(flag, value, r);
    }
    return failf("flag needs an argument: " + QuoteRune(static_cast<unsigned char>(c)) + " in -" +
                 std::string(r));
  }
  return Error();
}

Error FlagSet::parseArgs(std::vector<std::string> arguments) {
  size_t next = 0;
  while (next < arguments.size()) {
    std::string s = arguments[next++];
    // An empty argument and a lone "-" count as positional.
    if (s.empty() || s[0] != '-' || s == "-") {
      args_.push_back(s);
      if (!interspersed_) {
        args_.insert(args_.end(), arguments.begin() + static_cast<long>(next), arguments.end());
        return Error();
      }
      continue;
    }
    if (s == "--") {
      // For "a -- b" this stores 1, while args_ ends up holding both a and b.
      args_len_at_dash_ = static_cast<int>(args_.size());
      args_.insert(args_.end(), arguments.begin() + static_cast<long>(next), arguments.end());
      return Error();
    }
    Error err =
        s.starts_with("--") ? parseLongArg(s, arguments, next) : parseShortArg(s, arguments, next);
    if (err) return err;
  }
  return Error();
}

// Clears only the positional arguments. Flags set by an earlier parse, or before a failure in this
// one, keep their values and their Changed mark. A request for help arrives as an error too, so it
// also goes through the policy below.
Error FlagSet::Parse(const std::vector<std::string>& arguments) {
  parsed_ = true;
  args_.clear();
  Error err = parseArgs(arguments);
  if (!err) return Error();
  if (error_handling_ == ErrorHandling::ErrorExit) vorn::Exit(2);
  if (error_handling_ == ErrorHandling::ErrorPanic) throw Panic(err.message());
  return err;
}

}  // namespace vorn::morsk
