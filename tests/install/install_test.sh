#!/usr/bin/env bash
# Installs into a temporary prefix and checks that the installed program is complete and runs.
set -eu
build=$1 libdir=$2 smoke=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

app="$prefix/$libdir/melvora"
missing=0
for f in "$app/melvora" "$app/crd.txt" "$prefix/bin/melvora-cli" "$prefix/bin/melvora" \
         "$prefix/share/applications/melvora.desktop" \
         "$prefix/share/icons/hicolor/scalable/apps/melvora.svg"; do
    [ -e "$f" ] || { echo "missing: ${f#$prefix/}"; missing=1; }
done
for d in mid pdf mp3; do
    [ -d "$app/$d" ] || { echo "missing folder: ${app#$prefix/}/$d"; missing=1; }
done
[ "$missing" -eq 0 ] || exit 1

desktop-file-validate "$prefix/share/applications/melvora.desktop"
# The link on the PATH must lead to the program folder that holds the catalogue.
[ "$(readlink -f "$prefix/bin/melvora")" = "$(readlink -f "$app/melvora")" ]
"$prefix/bin/melvora-cli" catalogue totals | grep -q canti
"$smoke" "$prefix/bin/melvora"
echo "install tree complete"
