#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs into a temporary prefix and checks that the installed program is complete and runs,
# that it reads a user's own catalogue first, and that the uninstall target removes every file
# and every folder the install made.
set -eu
build=$1 bindir=$2 datadir=$3 smoke=$4 fixtures=$5 moduledir=$6
prefix=$(mktemp -d)
user=$(mktemp -d)
# The manifest of a real install from this build must survive the test's own install.
kept="$user/install_manifest.txt"
[ -f "$build/install_manifest.txt" ] && cp "$build/install_manifest.txt" "$kept"
restore() {
    if [ -f "$kept" ]; then cp "$kept" "$build/install_manifest.txt"
    else rm -f "$build/install_manifest.txt"; fi
    rm -rf "$prefix" "$user"
}
trap restore EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

bin="$prefix/$bindir" share="$prefix/$datadir" modules="$prefix/$moduledir"
data="$share/melvora"
missing=0
for f in "$bin/melvora" "$bin/melvora-cli" "$data/crd.txt" "$data/guida.md" \
         "$share/applications/melvora.desktop" \
         "$share/icons/hicolor/scalable/apps/melvora.svg" \
         "$share/man/man1/melvora.1.gz" "$share/man/man1/melvora-cli.1.gz" \
         "$share/man/it/man1/melvora.1.gz" "$share/man/it/man1/melvora-cli.1.gz" \
         "$share/bash-completion/completions/melvora" \
         "$share/bash-completion/completions/melvora-cli" \
         "$share/metainfo/org.melvora.Melvora.metainfo.xml" \
         "$share/doc/melvora/copyright" "$modules/melvora-songbook-pdf.so"; do
    [ -f "$f" ] || { echo "missing: ${f#"$prefix"/}"; missing=1; }
done
for d in mid pdf mp3; do
    [ -d "$data/$d" ] || { echo "missing folder: ${data#"$prefix"/}/$d"; missing=1; }
done
# The binaries go to bin/ and melvora-cli's PDF module to its folder of the library folder;
# everything else is the same on every architecture.
elsewhere=$(find "$prefix" ! -type d ! -path "$bin/*" ! -path "$share/*" ! -path "$modules/*")
[ -z "$elsewhere" ] || { echo "installed outside bin/ and share/:"; echo "$elsewhere"; missing=1; }
[ "$missing" -eq 0 ] || exit 1

desktop-file-validate "$prefix/share/applications/melvora.desktop"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/org.melvora.Melvora.metainfo.xml"
fi
for page in man1/melvora man1/melvora-cli it/man1/melvora it/man1/melvora-cli; do
    out=$(MANWIDTH=80 man --warnings -l "$share/man/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$out" ] || { echo "man $page: $out"; exit 1; }
done
# Each manual names every way to start its program: the window with a sheet, and every word
# melvora-cli --help lists.
rendered() { MANWIDTH=1000 man -l "$share/man/$1.1.gz" 2>/dev/null; }
for page in man1/melvora it/man1/melvora; do
    for word in 'melvora [' FILE --help --version; do
        rendered "$page" | grep -qF -- "$word" || { echo "man $page lacks $word"; exit 1; }
    done
done
for word in $("$bin/melvora-cli" --help |
              awk '/^(Commands|Options)/ {on = 1; next} on && !NF {on = 0} on {print $1}' | tr -d ,); do
    for page in man1/melvora-cli it/man1/melvora-cli; do
        rendered "$page" | grep -qF -- "$word" || { echo "man $page lacks $word"; exit 1; }
    done
done

export XDG_DATA_HOME="$user/data" HOME="$user/home"
"$bin/melvora-cli" --version | grep -qx "melvora-cli [0-9.]*"
# No display at all: --help and --version must not need one.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$bin/melvora" --version |
    grep -qx "melvora [0-9.]*"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$bin/melvora" --help | grep -q -- --version
sample=$("$bin/melvora-cli" catalogue totals)
echo "$sample" | grep -q canti
# The songbook's PDF comes from the module where the install put it.
"$bin/melvora-cli" songbook -o "$user/libro.pdf" C001 C002
[ "$(head -c 5 "$user/libro.pdf")" = "%PDF-" ] || { echo "melvora-cli songbook wrote no PDF"; exit 1; }

# A catalogue of the user's own, under XDG_DATA_HOME or else ~/.local/share, comes first.
own=$("$bin/melvora-cli" catalogue -f "$fixtures/crd.txt" totals)
[ "$own" != "$sample" ]
for folder in "$XDG_DATA_HOME/melvora" "$HOME/.local/share/melvora"; do
    mkdir -p "$folder"
    cp "$fixtures/crd.txt" "$folder/"
    [ "$("$bin/melvora-cli" catalogue totals)" = "$own" ] ||
        { echo "$folder/crd.txt not read first"; exit 1; }
    rm -r "$folder"
    unset XDG_DATA_HOME
done

"$smoke" "$bin/melvora"

# The uninstall leaves another program's file and its folder, and of ours only the folders every
# prefix has.
mkdir -p "$share/applications/other"
touch "$share/applications/other/other.desktop"
cmake --build "$build" --target uninstall >/dev/null
[ -f "$share/applications/other/other.desktop" ] || { echo "uninstall removed a foreign file"; exit 1; }
rm -r "$share/applications"
left=$(find "$prefix" -mindepth 1 ! -path "$bin" ! -path "$share" ! -path "$share/man")
[ -z "$left" ] || { echo "left after the uninstall:"; echo "$left"; exit 1; }
echo "install tree complete"
