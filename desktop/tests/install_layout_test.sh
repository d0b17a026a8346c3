#!/usr/bin/env bash
# Installs the build into a temporary prefix (one with a blank in its name)
# and checks the layout freedesktop.org asks for (desktop entries, icon themes): programs in
# bin, one valid desktop entry per program in share/applications naming the
# installed program and an icon of the hicolor theme, the helpers hidden
# from the menu.
#   install_layout_test.sh <build folder> <program>...
set -uo pipefail
build=$1
shift
programs=("$@")
hidden=" Tonello_Preview Kinolux Padlink "
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is missing (desktop-file-utils)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/Quill brook"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "install"; exit 1; }

for must in Tonello Tonello_Preview Kinolux Tagsmith; do
    [[ " ${programs[*]} " == *" $must "* ]] || fail "$must has no desktop entry"
done
[ -x "$prefix/bin/qbmsg" ] || fail "qbmsg not in bin"
[ -f "$prefix/share/doc/quillbrook/README.md" ] || fail "README.md not in share/doc/quillbrook"

shopt -s nullglob
entries=("$prefix"/share/applications/*.desktop)
[ ${#entries[@]} -eq ${#programs[@]} ] || fail "${#entries[@]} entries for ${#programs[@]} programs"
for p in "${programs[@]}"; do
    id=quillbrook-$(echo "$p" | tr 'A-Z_' 'a-z-')
    entry="$prefix/share/applications/$id.desktop"
    [ -x "$prefix/bin/$p" ] || fail "$p not installed in bin"
    [ -f "$entry" ] || { fail "$p: no $id.desktop"; continue; }
    out=$(desktop-file-validate "$entry" 2>&1) || fail "$p: desktop-file-validate: $out"
    [ -z "$out" ] || fail "$p: desktop-file-validate says: $out"
    value() { sed -n "s/^$1=//p" "$entry" | head -1; }
    # Exec names the installed program (quoted: the prefix holds a blank).
    exec_line=$(value Exec)
    [[ "$exec_line" == "\"$prefix/bin/$p\""* ]] || fail "$p: Exec=$exec_line"
    [ "$(value Icon)" = "$id" ] || fail "$p: Icon=$(value Icon)"
    icon="$prefix/share/icons/hicolor/scalable/apps/$id.svg"
    if [ -f "$icon" ]; then
        python3 -c 'import sys, xml.etree.ElementTree as E
r = E.parse(sys.argv[1]).getroot()
sys.exit(0 if r.tag.endswith("svg") and r.get("viewBox") else 1)' "$icon" || fail "$p: $icon is no SVG with a viewBox"
    else
        fail "$p: no icon $icon"
    fi
    [ -n "$(value Name)" ] && [ -n "$(value Comment)" ] || fail "$p: Name or Comment missing"
    if [[ "$hidden" == *" $p "* ]]; then
        [ "$(value NoDisplay)" = true ] || fail "$p should be hidden from the menu (NoDisplay=true)"
    else
        [ -z "$(value NoDisplay)" ] || fail "$p should be shown in the menu"
    fi
done
# The hicolor theme has the folder the icons go to.
if [ -f /usr/share/icons/hicolor/index.theme ]; then
    grep -q '^\[scalable/apps\]' /usr/share/icons/hicolor/index.theme || fail "hicolor has no scalable/apps"
fi
if ((failures)); then
    echo "$failures failures"
    exit 1
fi
echo "installed ${#programs[@]} programs with entries and icons into $prefix"
