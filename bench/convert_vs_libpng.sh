#!/usr/bin/env bash
# Whole-process conversions of a 4000 x 3000 picture, koyomaru beside a small
# libpng program (convert_peer), in alternating runs:
#   PNG -> BMP   koyomaru --convert in.png out.bmp   vs  convert_peer png2bmp
#   BMP -> PNG   koyomaru --convert in.bmp out.png   vs  convert_peer bmp2png
#                (zlib's default level, no filter: what --convert writes)
# Prints the median wall time of each, the ratio koyomaru / libpng, the
# largest resident set of each beside the size of the decoded picture, and
# the median count of page faults.
#
#   bench/convert_vs_libpng.sh BUILD_DIR [RUNS]   (BUILD_DIR configured with
#                                                  -DKOYOMARU_BENCH=ON)
# Targets: both ratios at most 1.0; koyomaru's max RSS under 1.5 x the picture.
set -euo pipefail
build=${1:?usage: convert_vs_libpng.sh BUILD_DIR [RUNS]}
runs=${2:-9}
koyomaru=$build/bin/koyomaru
peer=$build/bin/convert_peer
for b in "$koyomaru" "$peer"; do
  [[ -x $b ]] || { echo "missing $b: build the koyomaru and convert_peer targets" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/convert_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config

"$peer" photo "$work/photo.png"
"$koyomaru" --convert "$work/photo.png" "$work/photo.bmp"
picture_kb=$(( (4000 * 3 * 3000) / 1024 ))

# One run: "microseconds maxrss_kb minor_page_faults".
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M %R' -o "$work/rss" "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(cat "$work/rss")"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

compare() {
  local name=$1
  shift
  local ours=() theirs=()
  # Split the two command lines at "--vs--".
  while [[ $1 != --vs-- ]]; do ours+=("$1"); shift; done
  shift
  theirs=("$@")
  : >"$work/ours" ; : >"$work/theirs"
  "${ours[@]}" >/dev/null; "${theirs[@]}" >/dev/null  # warm the page cache
  for ((i = 0; i < runs; ++i)); do
    measure "${ours[@]}" >>"$work/ours"
    measure "${theirs[@]}" >>"$work/theirs"
  done
  local t_ours t_theirs r_ours r_theirs f_ours f_theirs
  t_ours=$(cut -d' ' -f1 "$work/ours" | median)
  t_theirs=$(cut -d' ' -f1 "$work/theirs" | median)
  r_ours=$(cut -d' ' -f2 "$work/ours" | sort -n | tail -1)
  r_theirs=$(cut -d' ' -f2 "$work/theirs" | sort -n | tail -1)
  f_ours=$(cut -d' ' -f3 "$work/ours" | median)
  f_theirs=$(cut -d' ' -f3 "$work/theirs" | median)
  awk -v n="$name" -v a="$t_ours" -v b="$t_theirs" -v ra="$r_ours" -v rb="$r_theirs" -v p="$picture_kb" -v fa="$f_ours" -v fb="$f_theirs" 'BEGIN {
    printf "%-10s koyomaru %7.1f ms  libpng %7.1f ms  ratio %.3f\n", n, a / 1000, b / 1000, a / b
    printf "%-10s max RSS koyomaru %6d KiB (%.2f x picture)  libpng %6d KiB (%.2f x)\n", "", ra, ra / p, rb, rb / p
    printf "%-10s page faults koyomaru %d  libpng %d\n", "", fa, fb }'
}

echo "picture 4000 x 3000 x 24 bits = $picture_kb KiB; median of $runs alternating runs"
# What the process holds before any picture: libraries and start-up.
/usr/bin/time -f '%M' -o "$work/rss" "$koyomaru" --version >/dev/null
echo "koyomaru --version alone: max RSS $(cat "$work/rss") KiB"
compare "PNG->BMP" "$koyomaru" --convert "$work/photo.png" "$work/out.bmp" \
  --vs-- "$peer" png2bmp "$work/photo.png" "$work/peer.bmp"
compare "BMP->PNG" "$koyomaru" --convert "$work/photo.bmp" "$work/out.png" \
  --vs-- "$peer" bmp2png "$work/photo.bmp" "$work/peer.png" -1 1
cmp -s "$work/out.bmp" "$work/peer.bmp" || echo "note: the two BMP files differ"
