#!/usr/bin/env bash
# install_tree_test.sh BUILD EXPECTED APP_ID VERSION: stages the
# installation of BUILD under a DESTDIR inside BUILD and checks the tree:
# exactly the files of EXPECTED, valid desktop data, and a program that
# runs from there and finds the plug-ins installed beside it.
set -euo pipefail
build=$1 expected=$2 app_id=$3 version=$4
root=$build/install-test
usr=$root/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$root"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

if ! diff -u <(sed "s/@APP_ID@/$app_id/" "$expected") <(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); then
  fail "installed files differ from $expected"
fi

desktop-file-validate "$usr/share/applications/koyomaru.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
  fail "AppStream data: $(appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml")"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$app_id.metainfo.xml" || fail "AppStream release is not $version"
zcat "$usr/share/doc/koyomaru/changelog.Debian.gz" | head -1 | grep -q "^koyomaru ($version-" || fail "changelog is not $version"

# The MIME entry compiles, and MAG gets its type.
mime_log=$(update-mime-database "$usr/share/mime" 2>&1) || fail "update-mime-database: $mime_log"
[ -f "$usr/share/mime/image/x-mag.xml" ] && [ -f "$usr/share/mime/image/x-q0.xml" ] || fail "MIME types not registered"
grep -q 'MAKI02' "$usr/share/mime/magic" || fail "MAG signature missing from the MIME magic"

warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$usr/share/man/man1/koyomaru.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page: $warnings"

# Each PNG icon is as large as its folder says (width and height at bytes 16..23).
for png in "$usr"/share/icons/hicolor/*x*/apps/koyomaru.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}"
done

# Nothing in the installed program points back into the build.
if readelf -d "$usr/bin/koyomaru" "$usr/libexec/koyomaru/koyomaru-qt" "$usr"/lib/koyomaru/spi/*.spi | grep -E 'RPATH|RUNPATH' | grep -q "$build"; then
  fail "installed binaries keep a search path into the build"
fi

# koyomaru-qt finds its English where it was installed: the folder it
# names relative to itself holds the compiled translation.
relative=$(strings "$usr/libexec/koyomaru/koyomaru-qt" | grep -x '[./]*/share/koyomaru/translations' || true)
[ -n "$relative" ] || fail "koyomaru-qt names no translations folder"
[ -f "$usr/libexec/koyomaru/$relative/koyomaru_en.qm" ] || fail "no koyomaru_en.qm in $relative from koyomaru-qt"

version_line=$("$usr/bin/koyomaru" --version) || fail "--version failed"
[ "$version_line" = "koyomaru $version" ] || fail "--version printed '$version_line'"
formats=$("$usr/bin/koyomaru" --formats) || fail "--formats failed"
for ext in gif tiff tif webp png mag q0; do
  grep -q "^$ext	" <<<"$formats" || fail "--formats lacks $ext"
done

# The commands that draw text run in koyomaru-qt, found from the command.
layout=$(QT_QPA_PLATFORM=offscreen "$usr/bin/koyomaru" --render --layout --month 2026-12) || fail "--render --layout failed"
grep -q '^# cellWidth=' <<<"$layout" || fail "--render --layout printed no measures"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installed tree checked"
