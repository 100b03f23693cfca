#!/usr/bin/env bash
# The bash completion of both programs offers, after an option, the values
# its help names: the languages, the machine types, the settings, folders
# and files.
#   tests/packaging/completion.sh ZELVANE ZELVANE_STATS
set -uo pipefail
zelvane=$1
stats=$2
source "$(dirname "$0")/../../packaging/bash-completion/zelvane"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/folder"
touch "$scratch/chart.png"
cd "$scratch" || exit 1
status=0

# complete FUNCTION WORD... : what FUNCTION offers for the last word.
complete_words() {
    local function=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function" "${COMP_WORDS[0]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local want=$1 got
    shift
    got=$(complete_words "$@")
    if [[ $got != "$want" ]]; then
        echo "after '${*:2}': offered '$got', expected '$want'"
        status=1
    fi
}

languages=$("$zelvane" --help | grep -oE -- '--lang LANG .*' | sed 's/.*: //; s/,//g; s/ or / /g' | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')
[[ $languages == *en* && $languages == *ja* ]] || { echo "the help names no languages: '$languages'"; status=1; }

expect "$languages" _zelvane "$zelvane" --lang ""
expect "$languages" _zelvane_stats "$stats" --lang ""
expect "$languages" _zelvane_stats "$stats" book --lang ""
expect "1 2 3 4" _zelvane_stats "$stats" odds --type ""
expect "1 2 3 4" _zelvane_stats "$stats" sim --type ""
expect "1 2 3 4 5 6" _zelvane_stats "$stats" sim --setting ""
expect "3" _zelvane_stats "$stats" estimate --type 3
expect "folder" _zelvane "$zelvane" --data-dir f
expect "folder" _zelvane_stats "$stats" --data f
expect "chart.png" _zelvane_stats "$stats" book --chart ch
expect "" _zelvane_stats "$stats" sim --seed ""
expect "evening noon opening" _zelvane_stats "$stats" lab --arrive ""
expect "collection event ordinary" _zelvane_stats "$stats" estimate --day ""
expect "chart.png" _zelvane_stats "$stats" lab --chart ch
expect "--data --days" _zelvane_stats "$stats" floor --da

expect "book files" _zelvane_stats "$stats" estimate --prior ""
expect "folder" _zelvane_stats "$stats" --data-dir f
expect "--setting" _zelvane_stats "$stats" sim --sett
commands=$(complete_words _zelvane_stats "$stats" "")
[[ $commands == *"book estimate floor lab odds sim"* ]] || { echo "the commands are not offered: '$commands'"; status=1; }
exit $status
