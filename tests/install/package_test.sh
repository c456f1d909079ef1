#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package of the build: "build" makes it, "contents" unpacks it into an empty root
# and runs both programs from there, "lintian" checks it. Exits 77 (skipped) without the tools.
set -eu
step=$1 out=$2
skip() { echo "skipped: $*"; exit 77; }
deb() {
    local found=("$out"/melvora_*.deb)
    [ -f "${found[0]}" ] || skip "no package was built"
    echo "${found[0]}"
}

case $step in
build)
    build=$3
    for tool in cpack dpkg-deb dpkg-shlibdeps; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    rm -rf "$out"
    # cpack overwrites the build's install manifest with the package's paths; a real install
    # from this build keeps its own.
    kept=$(mktemp)
    trap 'rm -f "$kept"' EXIT
    manifest="$build/install_manifest.txt"
    had=0
    [ -f "$manifest" ] && cp "$manifest" "$kept" && had=1
    status=0
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out.log" 2>&1 || status=$?
    if [ "$had" -eq 1 ]; then cp "$kept" "$manifest"; else rm -f "$manifest"; fi
    [ "$status" -eq 0 ] || { cat "$out.log"; exit 1; }
    deb >/dev/null
    ;;
contents)
    smoke=$3
    package=$(deb)
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    info=$(dpkg-deb --field "$package" Depends)
    echo "$info" | grep -q libqt6widgets6 || { echo "Depends lacks Qt: $info"; exit 1; }
    dpkg-deb --extract "$package" "$root"
    for f in usr/share/doc/melvora/copyright usr/share/doc/melvora/changelog.Debian.gz \
             usr/share/man/man1/melvora.1.gz usr/share/man/man1/melvora-cli.1.gz \
             usr/share/man/it/man1/melvora.1.gz usr/share/man/it/man1/melvora-cli.1.gz \
             usr/share/bash-completion/completions/melvora \
             usr/share/bash-completion/completions/melvora-cli \
             usr/share/applications/melvora.desktop usr/share/melvora/crd.txt; do
        [ -f "$root/$f" ] || { echo "missing: $f"; exit 1; }
    done
    # Of the library folder, only melvora-cli's PDF module.
    others=$(find "$root/usr/lib" -type f ! -path '*/melvora/modules/melvora-songbook-pdf.so' 2>/dev/null)
    [ -z "$others" ] || { echo "usr/lib holds:"; echo "$others"; exit 1; }
    for program in melvora melvora-cli; do
        binary="$root/usr/bin/$program"
        [ -f "$binary" ] && [ ! -L "$binary" ] || { echo "not a program: usr/bin/$program"; exit 1; }
        if readelf -S "$binary" | grep -q '\.debug_\|\.symtab'; then
            echo "not stripped: $program"; exit 1
        fi
        "$root/usr/bin/$program" --version | grep -qx "$program [0-9.]*"
    done
    export XDG_DATA_HOME="$root/no-user-catalogue"
    "$root/usr/bin/melvora-cli" catalogue totals | grep -q canti
    printf 'Do\nla do re\n' | "$root/usr/bin/melvora-cli" up | head -n1 | grep -q '^Do#'
    "$root/usr/bin/melvora-cli" songbook -o "$root/libro.pdf" C001
    [ "$(head -c 5 "$root/libro.pdf")" = "%PDF-" ] || { echo "songbook wrote no PDF"; exit 1; }
    "$smoke" "$root/usr/bin/melvora"
    ;;
lintian)
    command -v lintian >/dev/null || skip "lintian is not installed"
    # Errors fail; warnings such as the first upload closing no Debian bug are shown.
    lintian --fail-on error "$(deb)"
    ;;
esac
