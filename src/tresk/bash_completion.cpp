// The bash completion script of a command tree.
#include <algorithm>

#include "platform/format/strconv.h"
#include "tresk/tresk.h"

namespace vorn::tresk {

namespace {

// The shell functions every script starts with. They walk the words typed so
// far (c counts them), entering the function of each command named, and
// then fill COMPREPLY for the word being completed.
constexpr const char* kPreamble = R"SH(#!/bin/bash
# Bash completion for this program's commands and flags.

__debug()
{
    if [[ -n ${BASH_COMP_DEBUG_FILE} ]]; then
        echo "$*" >> "${BASH_COMP_DEBUG_FILE}"
    fi
}

# A minimal replacement for _init_completion, for bash-completion versions
# that lack it (and for shells without the library at all).
__my_init_completion()
{
    COMPREPLY=()
    if declare -F _get_comp_words_by_ref >/dev/null 2>&1; then
        _get_comp_words_by_ref cur prev words cword
    else
        words=("${COMP_WORDS[@]}")
        cword=${COMP_CWORD}
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD-1]}
    fi
}

__index_of_word()
{
    local w word=$1
    shift
    index=0
    for w in "$@"; do
        [[ ${w} = "${word}" ]] && return
        index=$((index+1))
    done
    index=-1
}

__contains_word()
{
    local w word=$1
    shift
    for w in "$@"; do
        [[ ${w} = "${word}" ]] && return
    done
    return 1
}

__handle_reply()
{
    __debug "${FUNCNAME[0]}: cur is ${cur}"
    local candidates
    if [[ ${cur} == -* ]]; then
        if [[ $(type -t compopt) = "builtin" ]]; then
            compopt -o nospace
        fi
        if [[ ${#must_have_one_flag[@]} -ne 0 ]]; then
            candidates=("${must_have_one_flag[@]}")
        else
            candidates=("${flags[@]}" "${two_word_flags[@]}")
        fi
        COMPREPLY=( $(compgen -W "${candidates[*]}" -- "${cur}") )
        if [[ $(type -t compopt) = "builtin" ]]; then
            [[ ${COMPREPLY} == *= ]] || compopt +o nospace
        fi
        return 0
    fi

    # A flag whose value has its own completion.
    local index
    __index_of_word "${prev}" "${flags_with_completion[@]}"
    if [[ ${index} -ge 0 ]]; then
        ${flags_completion[${index}]}
        return
    fi

    # Inside a word that the shell split (a flag's value): nothing to offer.
    if [[ ${cur} != "${words[cword]}" ]]; then
        return
    fi

    if [[ ${#must_have_one_flag[@]} -ne 0 ]]; then
        candidates=("${must_have_one_flag[@]}")
    elif [[ ${#must_have_one_noun[@]} -ne 0 ]]; then
        candidates=("${must_have_one_noun[@]}")
    else
        candidates=("${commands[@]}")
    fi
    COMPREPLY=( $(compgen -W "${candidates[*]}" -- "${cur}") )

    if [[ ${#COMPREPLY[@]} -eq 0 ]] && declare -F __custom_func >/dev/null; then
        __custom_func
    fi
}

# Files whose extension is one of the "|"-separated alternatives.
__handle_filename_extension_flag()
{
    local ext="$1"
    _filedir "@(${ext})"
}

# Folders under the given folder.
__handle_subdirs_in_dir_flag()
{
    local dir="$1"
    pushd "${dir}" >/dev/null 2>&1 && _filedir -d && popd >/dev/null 2>&1
}

__handle_flag()
{
    __debug "${FUNCNAME[0]}: c is ${c} words[c] is ${words[c]}"
    local flagname=${words[c]}
    # A flag written with its value is looked up without the value.
    if [[ ${words[c]} == *"="* ]]; then
        flagname=${flagname%=*}
        flagname="${flagname}="
    fi
    __debug "${FUNCNAME[0]}: looking for ${flagname}"
    if __contains_word "${flagname}" "${must_have_one_flag[@]}"; then
        must_have_one_flag=()
    fi
    # The value of a two-word flag is skipped; while it is being typed no
    # command is offered.
    if __contains_word "${words[c]}" "${two_word_flags[@]}"; then
        c=$((c+1))
        if [[ ${c} -eq ${cword} ]]; then
            commands=()
        fi
    fi
    c=$((c+1))
}

__handle_noun()
{
    __debug "${FUNCNAME[0]}: c is ${c} words[c] is ${words[c]}"
    if __contains_word "${words[c]}" "${must_have_one_noun[@]}"; then
        must_have_one_noun=()
    fi
    nouns+=("${words[c]}")
    c=$((c+1))
}

__handle_command()
{
    __debug "${FUNCNAME[0]}: c is ${c} words[c] is ${words[c]}"
    local next_command
    if [[ -n ${last_command} ]]; then
        next_command="_${last_command}_${words[c]}"
    else
        next_command="_${words[c]}"
    fi
    c=$((c+1))
    __debug "${FUNCNAME[0]}: looking for ${next_command}"
    declare -F "${next_command}" >/dev/null && ${next_command}
}

__handle_word()
{
    if [[ ${c} -ge ${cword} ]]; then
        __handle_reply
        return
    fi
    __debug "${FUNCNAME[0]}: c is ${c} words[c] is ${words[c]}"
    if [[ ${words[c]} == -* ]]; then
        __handle_flag
    elif __contains_word "${words[c]}" "${commands[@]}"; then
        __handle_command
    else
        __handle_noun
    fi
    __handle_word
}

)SH";

// Decides how a flag is spelled in the script: a flag of any other type takes a value and is
// written with "=" or as a two-word flag.
bool IsBool(const morsk::Flag* f) { return f->Value->Type() == "bool"; }

// Links a flag to the shell command that completes its value. The two arrays are parallel:
// __handle_reply looks up the previous word in flags_with_completion and runs the entry of
// flags_completion at the same index, so every append must come as a pair. Annotations with other
// keys write nothing.
void writeFlagHandler(std::string& out, const std::string& word,
                      const std::map<std::string, std::vector<std::string>>& annotations) {
  for (const auto& [key, values] : annotations) {
    if (key == kBashCompSubdirsInDir) {
      out += "    flags_with_completion+=(" + Quote(word) + ")\n";
      // Exactly one value names the folder to look in: "themes" gives
      // "__handle_subdirs_in_dir_flag themes". With none or several, folders are completed from
      // the current one.
      std::string ext =
          values.size() == 1 ? "__handle_subdirs_in_dir_flag " + values[0] : "_filedir -d";
      out += "    flags_completion+=(" + Quote(ext) + ")\n";
    } else if (key == kBashCompFilenameExt) {
      out += "    flags_with_completion+=(" + Quote(word) + ")\n";
      // Without extensions any file name is offered. The values "json" and "yaml" give
      // "__handle_filename_extension_flag json|yaml"; the bar is no pipe there, because the shell
      // does not look for operators in an expanded variable.
      std::string ext = "_filedir";
      if (!values.empty()) {
        ext = "__handle_filename_extension_flag ";
        for (size_t i = 0; i < values.size(); ++i) ext += (i ? "|" : "") + values[i];
      }
      out += "    flags_completion+=(" + Quote(ext) + ")\n";
    }
  }
}

// A string flag "port" is listed as "--port=", the form to which __handle_flag cuts "--port=80"
// before its lookup. The handler gets "--port" without "=", as it is compared with a whole
// previous word.
void writeFlag(std::string& out, const morsk::Flag* f) {
  out += "    flags+=(\"--" + f->Name + (IsBool(f) ? "" : "=") + "\")\n";
  writeFlagHandler(out, "--" + f->Name, f->Annotations);
}

// A short flag that takes a value goes into two_word_flags, so that __handle_flag skips the word
// after it instead of reading it as a command or noun. A boolean one goes into flags and stands
// alone.
void writeShortFlag(std::string& out, const morsk::Flag* f) {
  out +=
      std::string("    ") + (IsBool(f) ? "" : "two_word_") + "flags+=(\"-" + f->Shorthand + "\")\n";
  writeFlagHandler(out, "-" + f->Shorthand, f->Annotations);
}

void writeFlags(std::string& out, morsk::FlagSet* set) {
  set->VisitAll([&](morsk::Flag* f) {
    writeFlag(out, f);
    // Without this check a flag that has no short form would add a bare "-" to the candidates.
    if (!f->Shorthand.empty()) writeShortFlag(out, f);
  });
}

// The result has to agree with the name __handle_command puts together while walking the words:
// "site server" becomes "site_server", found there as "_site" followed by "_server". Only blanks
// are replaced.
std::string UnderscorePath(const std::string& path) {
  std::string s = path;
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

}  // namespace

// Writes one shell function for this command, after those of its subcommands. When
// __handle_command calls it, the function replaces the word lists of the parent with its own and
// sets last_command, from which the name of the next function is built. The order of the functions
// in the script is free, since the shell looks them up when they are called.
void Command::gen(std::string& out) {
  for (Command* c : commands_) {
    if (!c->IsAvailableCommand() || c == help_command_) continue;
    c->gen(out);
  }
  std::string path = UnderscorePath(CommandPath());
  out += "_" + path + "()\n{\n";
  out += "    last_command=" + Quote(path) + "\n";
  out += "    commands=()\n";
  for (Command* c : commands_) {
    // Must stay the same test as in the loop above: a name offered here without a function of its
    // own would be stepped over, and the parent's lists would stay in force.
    if (!c->IsAvailableCommand() || c == help_command_) continue;
    out += "    commands+=(" + Quote(c->Name()) + ")\n";
  }
  out += "\n";

  out +=
      "    flags=()\n    two_word_flags=()\n    flags_with_completion=()\n    "
      "flags_completion=()\n\n";
  // Inherited flags are listed again because the function has just emptied the arrays the parent
  // filled.
  auto local = NonInheritedFlags();
  writeFlags(out, local.get());
  writeFlags(out, InheritedFlags().get());
  out += "\n";

  // While this list is not empty, __handle_reply offers nothing else, except for the value of a
  // flag with its own completion. __handle_flag clears it once one entry is seen, so both the long
  // and the short form are listed.
  out += "    must_have_one_flag=()\n";
  local->VisitAll([&](morsk::Flag* f) {
    for (const auto& [key, values] : f->Annotations) {
      // Only the presence of the key counts; its values are not read.
      if (key != kBashCompOneRequiredFlag) continue;
      out += "    must_have_one_flag+=(\"--" + f->Name + (IsBool(f) ? "" : "=") + "\")\n";
      if (!f->Shorthand.empty()) out += "    must_have_one_flag+=(\"-" + f->Shorthand + "\")\n";
    }
  });

  out += "    must_have_one_noun=()\n";
  // Sorts the command's own list in place, so ValidArgs stays reordered after the call. The script
  // then does not depend on the order in which the nouns were added.
  std::sort(ValidArgs.begin(), ValidArgs.end());
  for (const std::string& noun : ValidArgs)
    out += "    must_have_one_noun+=(" + Quote(noun) + ")\n";
  out += "}\n\n";
}

// Appends the whole script to out, keeping what is there. It is meant for the root command: the
// walk starts with an empty last_command and looks for "_" plus the program name, which matches
// what gen writes only when the command path is that single name.
void Command::GenBashCompletion(std::string& out) {
  out += kPreamble;
  // Text given here may define __custom_func, which __handle_reply calls when it has found no
  // candidates.
  if (!BashCompletionFunction.empty()) out += BashCompletionFunction + "\n";
  gen(out);
  const std::string name = Name();
  out += "__start_" + name + "()\n";
  // The lists are local to this function, and the functions it calls still see and change them,
  // because shell variables are scoped dynamically. Nothing is left in the user's shell between
  // completions. At first commands holds just the program name, so word 0 leads into the root
  // function.
  out +=
      "{\n"
      "    local cur prev words cword\n"
      "    if declare -F _init_completion >/dev/null 2>&1; then\n"
      "        _init_completion -s || return\n"
      "    else\n"
      "        __my_init_completion || return\n"
      "    fi\n"
      "\n"
      "    local c=0\n"
      "    local flags=()\n"
      "    local two_word_flags=()\n"
      "    local flags_with_completion=()\n"
      "    local flags_completion=()\n"
      "    local commands=(\"" +
      name +
      "\")\n"
      "    local must_have_one_flag=()\n"
      "    local must_have_one_noun=()\n"
      "    local last_command\n"
      "    local nouns=()\n"
      "\n"
      "    __handle_word\n"
      "}\n\n";
  // With compopt the blank after a completed word is switched on and off for each reply. A shell
  // without it gets nospace for good, so that "--port=" can be followed by its value.
  out +=
      "if [[ $(type -t compopt) = \"builtin\" ]]; then\n"
      "    complete -F __start_" +
      name + " " + name +
      "\n"
      "else\n"
      "    complete -o nospace -F __start_" +
      name + " " + name +
      "\n"
      "fi\n\n";
  // An editor mode line; vim looks for it only near the start or end of a file.
  out += "# ex: ts=4 sw=4 et filetype=sh\n";
}

// The script is complete in memory before the file is touched, and the error returned is the one
// from writing.
Error Command::GenBashCompletionFile(const std::string& filename) {
  std::string script;
  GenBashCompletion(script);
  return WriteNewFile(filename, script);
}

// The mark is read when the script is generated, so it has to be set before that.
Error MarkFlagRequired(morsk::FlagSet* flags, std::string_view name) {
  return flags->SetAnnotation(name, kBashCompOneRequiredFlag, {"true"});
}

// Extensions are given without a dot, since _filedir puts "*." before its pattern. An empty list
// allows any file.
Error MarkFlagFilename(morsk::FlagSet* flags, std::string_view name,
                       std::vector<std::string> extensions) {
  return flags->SetAnnotation(name, kBashCompFilenameExt, std::move(extensions));
}

Error Command::MarkFlagRequired(std::string_view name) {
  // The namespace is needed: the member of the same name hides the free function.
  return tresk::MarkFlagRequired(Flags(), name);
}

Error Command::MarkPersistentFlagRequired(std::string_view name) {
  return tresk::MarkFlagRequired(PersistentFlags(), name);
}

Error Command::MarkFlagFilename(std::string_view name, std::vector<std::string> extensions) {
  return tresk::MarkFlagFilename(Flags(), name, std::move(extensions));
}

// gen also writes the handlers of inherited flags, so a subcommand that inherits this flag
// completes its value in the same way.
Error Command::MarkPersistentFlagFilename(std::string_view name,
                                          std::vector<std::string> extensions) {
  return tresk::MarkFlagFilename(PersistentFlags(), name, std::move(extensions));
}

}  // namespace vorn::tresk
