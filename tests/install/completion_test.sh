#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completions: melvora-cli's words must be those its --help lists, and a few typed lines
# must complete as a user would expect.
set -u
export LC_ALL=C
completions=$1 cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$completions/melvora-cli"
source "$completions/melvora"
# Outside a real completion bash refuses compopt; the replies are the same.
compopt() { :; }
failed=0

sorted() { printf '%s\n' "$@" | sort | tr '\n' ' ' | sed 's/ $//'; }
same() {
    [ "$2" = "$3" ] || { echo "$1: the completion has [$2], --help has [$3]"; failed=1; }
}

help=$("$cli" --help)
listed=$(echo "$help" | awk '/^Commands/ {on = 1; next} on && !NF {exit} on {print $1}')
same commands "$(sorted "${_melvora_cli_commands[@]}")" "$(sorted $(echo "$listed" | grep -v :))"
same steps "$(sorted "${_melvora_cli_steps[@]}" "${_melvora_cli_frets[@]}")" \
    "$(sorted $(echo "$listed" | grep :N | cut -d: -f1 | sort -u))"
options=$(echo "$help" | awk '/^Options:/ {on = 1; next} on && !NF {exit} on' |
    grep -o -- '^ *\(-[^ ,]*,\? *\)*' | tr -d ',')
same options "$(sorted "${_melvora_cli_options[@]}")" "$(sorted $options)"
queries=$("$cli" catalogue --help | sed -n '/^QUERY:/,/^FILE/{/^FILE/!p}' | tr ' |' '\n\n' |
    grep -x '[a-z-]*[a-z]')
same queries "$(sorted "${_melvora_cli_queries[@]}")" "$(sorted $queries)"

# Splits a typed line as bash does, colons and equals signs apart, and completes its last word.
complete_line() {
    local line=$1 split
    split=${line//:/ : }
    split=${split//=/ = }
    read -ra COMP_WORDS <<<"$split"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
    COMPREPLY=()
    case ${COMP_WORDS[0]} in
    melvora-cli) _melvora_cli ;;
    melvora) _melvora ;;
    esac
    sorted "${COMPREPLY[@]}"
}

cd "$work" || exit 1
touch canto.txt canto.cho
mkdir canti
while IFS='|' read -r line expected; do
    got=$(complete_line "$line")
    [ "$got" = "$expected" ] || { echo "'$line': got [$got], expected [$expected]"; failed=1; }
done <<'CASES'
melvora-cli tone-|tone-down tone-down-eng tone-up tone-up-eng
melvora-cli to-|to-chordpro
melvora-cli --in|--in-place --input
melvora-cli -i can|canti canto.cho canto.txt
melvora-cli --output=can|canti canto.cho canto.txt
melvora-cli --input=|canti canto.cho canto.txt
melvora-cli align up can|canti canto.cho canto.txt
melvora-cli up:1|1 10 10:eng 1:eng
melvora-cli down:3:|eng
melvora-cli capo:|0 1 2 3 4 5 6 7 8 9 eng
melvora-cli to-key:Si|Si Si:eng Sib Sib:eng Sibm Sibm:eng Sim Sim:eng
melvora-cli to-key:Fa|Fa Fa# Fa#:eng Fa#m Fa#m:eng Fa:eng Fam Fam:eng
melvora-cli ke|key
melvora-cli cat|catalogue
melvora-cli so|songbook
melvora-cli songbook --p|--paper
melvora-cli songbook --paper |A4 A5 Letter
melvora-cli songbook canto.txt to-|
melvora-cli songbook canto.txt to-key:R|Re Re:eng Reb Reb:eng Rem Rem:eng
melvora-cli songbook canto.txt ke|
melvora-cli songbook -o can|canti canto.cho canto.txt
melvora-cli up cat|
melvora-cli catalogue t|title titles totals
melvora-cli catalogue --f|--file
melvora-cli catalogue -f can|canti canto.cho canto.txt
melvora-cli catalogue title S|
melvora can|canti canto.cho canto.txt
melvora --v|--version
CASES
exit "$failed"
