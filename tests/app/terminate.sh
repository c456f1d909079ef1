#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A logout, a kill or a closed terminal ends the real program whatever box is open, its sheet
# kept first: the process exits 0, leaves no lock behind and never drops the sheet an earlier run
# left unsaved.
set -u
exe=$1
export QT_QPA_PLATFORM=offscreen
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state
state=$XDG_STATE_HOME/melvora
autosave=$state/foglio-non-salvato.txt
failed=0

sheet() {
    printf 'melvora-autosave 1\nfile=\nencoding=utf-8\nlineend=lf\nbom=0\nfinalbreak=1\n\nLa\nNon perdermi\n'
}

# Starts the program with the arguments given, sends the signal once its autosave lock is taken
# (the handler is in place by then), and checks that it ends, with status 0, within ten seconds.
run() {
    local name=$1 signal=$2
    shift 2
    rm -f "$state/foglio.lock"
    "$exe" "$@" &
    local pid=$!
    for _ in $(seq 100); do
        [ -e "$state/foglio.lock" ] && break
        sleep 0.1
    done
    kill "-$signal" "$pid"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        echo "$name: still running after SIG$signal"
        failed=1
    fi
    wait "$pid"
    local status=$?
    if [ "$status" -ne 0 ]; then
        echo "$name: ended with status $status"
        failed=1
    fi
    if [ -e "$state/foglio.lock" ]; then
        echo "$name: the autosave lock was left behind"
        failed=1
    fi
}

# An error box about the file named on the command line.
mkdir -p "$state"
run error_box TERM "$scratch/manca/canto.txt"

# The restore question: the sheet it offers stays for the next start.
sheet >"$autosave"
run restore_question TERM
if ! cmp -s "$autosave" <(sheet); then
    echo "restore_question: the unsaved sheet of the earlier run was lost"
    failed=1
fi

# A closed terminal, with a sheet left unsaved on closing (back unasked): kept again on the way out.
touch "$autosave.lasciato"
run hangup HUP
if ! cmp -s "$autosave" <(sheet); then
    echo "hangup: the sheet was not kept"
    failed=1
fi

[ "$failed" -eq 0 ] && echo "every box ended with the program, every sheet kept"
exit "$failed"
