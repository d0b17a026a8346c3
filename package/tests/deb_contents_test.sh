#!/usr/bin/env bash
# Unpacks the built package into a scratch root (dpkg -x) and checks it as an
# installed system would see it: the file list (the programs and nothing
# else in bin, an entry, icon and two manual pages per program, the
# AppStream metadata, the documentation), that every program's shared
# libraries resolve, that each desktop entry's Exec names an installed
# program, and that the dependencies hold no build or test tool.
#   deb_contents_test.sh <quillbrook_<version>_<arch>.deb>
set -uo pipefail
deb=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x $deb"; exit 1; }

programs=(Tonello Tonello_Preview Singalo Kinolux Tagsmith Padlink)
tools=(qbmsg quillbrook-analyse quillbrook-demo-library)
shown=(Tonello Singalo Tagsmith)

# Only /usr, and in bin exactly the programs and tools (no test program, no bench).
(cd "$root" && find . -mindepth 1 -maxdepth 1 | sort) >"$tmp/top"
[ "$(cat "$tmp/top")" = "./usr" ] || fail "outside /usr: $(tr '\n' ' ' <"$tmp/top")"
ls "$root/usr/bin" | sort >"$tmp/bin"
printf '%s\n' "${programs[@]}" "${tools[@]}" | sort >"$tmp/bin.want"
diff -u "$tmp/bin.want" "$tmp/bin" >"$tmp/bin.diff" || fail "usr/bin differs: $(cat "$tmp/bin.diff")"

for p in "${programs[@]}" "${tools[@]}"; do
    f="$root/usr/bin/$p"
    [ -x "$f" ] || { fail "$p is not an executable in usr/bin"; continue; }
    # Every shared library resolves (against this machine's libraries).
    out=$(ldd "$f" 2>&1) || fail "$p: ldd failed: $out"
    if grep -q 'not found' <<<"$out"; then fail "$p: $(grep 'not found' <<<"$out" | tr '\n' ' ')"; fi
    [ -f "$root/usr/share/man/man1/$p.1.gz" ] || fail "$p: no English manual page"
    [ -f "$root/usr/share/man/de/man1/$p.1.gz" ] || fail "$p: no German manual page"
done

for p in "${programs[@]}"; do
    id=quillbrook-$(echo "$p" | tr 'A-Z_' 'a-z-')
    entry=$root/usr/share/applications/$id.desktop
    [ -f "$entry" ] || { fail "$p: no desktop entry $id.desktop"; continue; }
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "$p: no icon $id.svg"
    # Exec names an installed program by its installed path.
    exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -1)
    exe=${exec_line%% *}
    [[ "$exe" == /usr/bin/* ]] || fail "$p: Exec=$exec_line is not a program in /usr/bin"
    [ -x "$root$exe" ] || fail "$p: Exec names $exe, which the package does not install"
done
ls "$root/usr/share/applications" | grep -c '\.desktop$' | grep -qx "${#programs[@]}" || fail "not one desktop entry per program"

for p in "${shown[@]}"; do
    m=$root/usr/share/metainfo/org.quillbrook.$p.metainfo.xml
    [ -f "$m" ] || { fail "$p: no AppStream metadata"; continue; }
    grep -q "<launchable type=\"desktop-id\">quillbrook-$(echo "$p" | tr 'A-Z' 'a-z').desktop</launchable>" "$m" ||
        fail "$p: the metadata's launchable is not its desktop entry"
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$m" >"$tmp/as.log" 2>&1 || fail "$p: appstreamcli validate: $(cat "$tmp/as.log")"
    fi
done

doc=$root/usr/share/doc/quillbrook
head -1 "$doc/copyright" 2>/dev/null | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "usr/share/doc/quillbrook/copyright is not in the machine-readable format"
# Tonello's info window opens the README by this name (uncompressed).
[ -f "$doc/README.md" ] || fail "no usr/share/doc/quillbrook/README.md"

# Runtime dependencies only: lame, no -dev package, compiler or test tool.
depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone ("libc6 (>= 2.34) | x" gives libc6 and x).
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/\[.*\]//; s/^ *//; s/ *$//' | grep -v '^$')
grep -qx lame <<<"$names" || fail "Depends lacks lame: $depends"
while read -r name; do
    case "$name" in
        *-dev | gcc* | g++* | cpp* | clang* | build-essential | cmake | pkg-config | googletest | xvfb | xauth | \
            sox | imagemagick | ffmpeg | mpv | sway | xdotool | lintian)
            fail "Depends holds the build or test tool $name" ;;
    esac
done <<<"$names"
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ "$recommends" == *pavucontrol* && "$recommends" == *xdg-utils* ]] || fail "Recommends: $recommends"

if ((failures)); then
    echo "$failures failures"
    exit 1
fi
echo "package $(basename "$deb"): file list, libraries, desktop entries and dependencies fine"
