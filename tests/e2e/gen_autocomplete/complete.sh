# Loads a completion script (after the bash-completion library when one is
# named) and prints what it offers for a few command lines.
script=$1
library=${2:-}
if [ -n "$library" ]; then
    . "$library"
fi
. "$script"
complete -p vorn

errors=$(mktemp)
try() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    __start_vorn vorn "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>"$errors"
    # compopt only works while the shell itself completes.
    grep -v "not currently executing completion function" "$errors" >&2
    printf '%s =>' "$*"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
    echo
}

try vorn ""
try vorn se
try vorn --bu
try vorn server --p
try vorn server -p 80 --w
try vorn convert ""
try vorn convert toJSON --u
try vorn -s site ser
try vorn -s ""
try vorn gen ""
if [ -n "$library" ]; then
    try vorn --theme ""
    try vorn server -t ""
    try vorn --config ""
fi
