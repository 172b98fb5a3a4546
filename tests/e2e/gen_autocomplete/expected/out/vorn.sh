#!/bin/bash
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

_vorn_server()
{
    last_command="vorn_server"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--appendPort")
    flags+=("--bind=")
    flags+=("--disableLiveReload")
    flags+=("--meminterval=")
    flags+=("--memstats=")
    flags+=("--noTimes")
    flags+=("--port=")
    two_word_flags+=("-p")
    flags+=("--renderToDisk")
    flags+=("--watch")
    flags+=("-w")
    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_version()
{
    last_command="vorn_version"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_config()
{
    last_command="vorn_config"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_check()
{
    last_command="vorn_check"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_benchmark()
{
    last_command="vorn_benchmark"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--count=")
    two_word_flags+=("-n")
    flags+=("--cpuprofile=")
    flags+=("--memprofile=")
    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_convert_toJSON()
{
    last_command="vorn_convert_toJSON"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--output=")
    two_word_flags+=("-o")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--unsafe")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_convert_toTOML()
{
    last_command="vorn_convert_toTOML"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--output=")
    two_word_flags+=("-o")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--unsafe")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_convert_toYAML()
{
    last_command="vorn_convert_toYAML"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--output=")
    two_word_flags+=("-o")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--unsafe")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_convert()
{
    last_command="vorn_convert"
    commands=()
    commands+=("toJSON")
    commands+=("toTOML")
    commands+=("toYAML")

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--output=")
    two_word_flags+=("-o")
    flags+=("--unsafe")
    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_new_site()
{
    last_command="vorn_new_site"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--force")
    flags+=("--format=")
    two_word_flags+=("-f")
    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_new_theme()
{
    last_command="vorn_new_theme"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_new()
{
    last_command="vorn_new"
    commands=()
    commands+=("site")
    commands+=("theme")

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--format=")
    two_word_flags+=("-f")
    flags+=("--kind=")
    two_word_flags+=("-k")
    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_list_drafts()
{
    last_command="vorn_list_drafts"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_list_future()
{
    last_command="vorn_list_future"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_list()
{
    last_command="vorn_list"
    commands=()
    commands+=("drafts")
    commands+=("future")

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_undraft()
{
    last_command="vorn_undraft"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_import_jekyll()
{
    last_command="vorn_import_jekyll"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_import()
{
    last_command="vorn_import"
    commands=()
    commands+=("jekyll")

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_gen_autocomplete()
{
    last_command="vorn_gen_autocomplete"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--completionfile=")
    flags+=("--type=")
    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_gen_doc()
{
    last_command="vorn_gen_doc"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--dir=")
    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_gen_man()
{
    last_command="vorn_gen_man"
    commands=()

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn_gen()
{
    last_command="vorn_gen"
    commands=()
    commands+=("autocomplete")
    commands+=("doc")
    commands+=("man")

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")

    must_have_one_flag=()
    must_have_one_noun=()
}

_vorn()
{
    last_command="vorn"
    commands=()
    commands+=("server")
    commands+=("version")
    commands+=("config")
    commands+=("check")
    commands+=("benchmark")
    commands+=("convert")
    commands+=("new")
    commands+=("list")
    commands+=("undraft")
    commands+=("import")
    commands+=("gen")

    flags=()
    two_word_flags=()
    flags_with_completion=()
    flags_completion=()

    flags+=("--baseURL=")
    two_word_flags+=("-b")
    flags+=("--buildDrafts")
    flags+=("-D")
    flags+=("--buildFuture")
    flags+=("-F")
    flags+=("--cacheDir=")
    flags+=("--canonifyURLs")
    flags+=("--config=")
    flags_with_completion+=("--config")
    flags_completion+=("__handle_filename_extension_flag json|js|yaml|yml|toml|tml")
    flags+=("--destination=")
    two_word_flags+=("-d")
    flags+=("--disableRSS")
    flags+=("--disableSitemap")
    flags+=("--editor=")
    flags+=("--ignoreCache")
    flags+=("--log")
    flags+=("--logFile=")
    flags+=("--noTimes")
    flags+=("--pluralizeListTitles")
    flags+=("--preserveTaxonomyNames")
    flags+=("--source=")
    two_word_flags+=("-s")
    flags+=("--stepAnalysis")
    flags+=("--theme=")
    flags_with_completion+=("--theme")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    two_word_flags+=("-t")
    flags_with_completion+=("-t")
    flags_completion+=("__handle_subdirs_in_dir_flag themes")
    flags+=("--uglyURLs")
    flags+=("--verbose")
    flags+=("-v")
    flags+=("--verboseLog")
    flags+=("--watch")
    flags+=("-w")

    must_have_one_flag=()
    must_have_one_noun=()
}

__start_vorn()
{
    local cur prev words cword
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -s || return
    else
        __my_init_completion || return
    fi

    local c=0
    local flags=()
    local two_word_flags=()
    local flags_with_completion=()
    local flags_completion=()
    local commands=("vorn")
    local must_have_one_flag=()
    local must_have_one_noun=()
    local last_command
    local nouns=()

    __handle_word
}

if [[ $(type -t compopt) = "builtin" ]]; then
    complete -F __start_vorn vorn
else
    complete -o nospace -F __start_vorn vorn
fi

# ex: ts=4 sw=4 et filetype=sh
