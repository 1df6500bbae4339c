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

desktop="$usr/share/applications/koyomaru.desktop"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop entry"
# Every text a desktop shows has its Japanese twin.
for key in Name GenericName Comment Keywords; do
  grep -q "^$key=" "$desktop" || fail "desktop entry lacks $key"
  grep -q "^$key\[ja\]=" "$desktop" || fail "desktop entry lacks ${key}[ja]"
done
for tag in name summary developer_name p caption; do
  english=$(grep -c "<$tag>" "$metainfo" || true)
  japanese=$(grep -c "<$tag xml:lang=\"ja\">" "$metainfo" || true)
  ((english > 0 && english == japanese)) || fail "AppStream data: $english <$tag> in English, $japanese in Japanese"
done
grep -q '<keyword xml:lang="ja">' "$metainfo" || fail "AppStream data has no Japanese keywords"
appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
  fail "AppStream data: $(appstreamcli validate --no-net "$metainfo")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "AppStream release is not $version"
zcat "$usr/share/doc/koyomaru/changelog.Debian.gz" | head -1 | grep -q "^koyomaru ($version-" || fail "changelog is not $version"

# The MIME entry compiles, and MAG gets its type.
mime_log=$(update-mime-database "$usr/share/mime" 2>&1) || fail "update-mime-database: $mime_log"
[ -f "$usr/share/mime/image/x-mag.xml" ] && [ -f "$usr/share/mime/image/x-q0.xml" ] || fail "MIME types not registered"
grep -q 'MAKI02' "$usr/share/mime/magic" || fail "MAG signature missing from the MIME magic"

# Both manual pages format without a single groff warning ("w" is every
# kind; man finds the language in the path and loads groff's Japanese line
# breaking for ja), name themselves for whatis, and the Japanese one has an
# entry for every option and a heading for every section the English one has.
english_page=$usr/share/man/man1/koyomaru.1.gz
japanese_page=$usr/share/man/ja/man1/koyomaru.1.gz
for page in "$english_page" "$japanese_page"; do
  warnings=$(LC_ALL=C.UTF-8 man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page ${page#"$usr"/}: $warnings"
  LC_ALL=C.UTF-8 lexgrog "$page" | grep -q ': "koyomaru - ' || fail "manual page ${page#"$usr"/} has no whatis entry"
done
options() { zcat "$1" | sed -n '/^\.TP/{n;p}' | grep -o '\\-\\-[a-z][a-z-]*' | LC_ALL=C sort -u; }
if ! diff <(options "$english_page") <(options "$japanese_page") >/dev/null; then
  fail "options of the English and Japanese manual pages differ: $(diff <(options "$english_page") <(options "$japanese_page") | grep '^[<>]' | tr '\n' ' ')"
fi
headings() { zcat "$1" | grep -c "^\.S$2 "; }
for level in H S; do
  [ "$(headings "$english_page" $level)" = "$(headings "$japanese_page" $level)" ] ||
    fail "the English and Japanese manual pages have different numbers of .S$level headings"
done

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
