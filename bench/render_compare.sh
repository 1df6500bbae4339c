#!/usr/bin/env bash
# bench/render_compare.sh [KOYOMARU] [RUNS]: whole processes side by side, in
# alternating runs, on generated pictures:
#   - `koyomaru --render` of a 6000 x 4000 JPEG to JPEG against the bare
#     decode and encode (djpeg then cjpeg, one after the other, and as a pipe)
#     and against ImageMagick drawing the same texts at the same places;
#   - `koyomaru --convert` of a 32 x 32 picture: CPU time (user + sys) per run.
# Prints medians, ratios and peak memory (max RSS).  Needs the tools of
# bench/setup (libjpeg-turbo-progs, imagemagick).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
koyomaru=${1:-$here/../build/bin/koyomaru}
runs=${2:-5}
# ImageMagick itself, whatever else is called convert earlier in PATH.
magick=/usr/bin/convert-im6.q16
[ -x "$magick" ] || magick=/usr/bin/convert
for tool in djpeg cjpeg "$magick" "$koyomaru"; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run bench/setup" >&2; exit 1; }
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/koyomaru_compare.XXXXXX")
trap 'rm -rf "$dir"' EXIT
in=$dir/in.jpg ini=$dir/bench.ini

# A photograph-like picture: gradients with noise.
"$magick" -size 6000x4000 gradient:'#203040'-'#e0c080' -attenuate 0.3 +noise Gaussian -quality 90 "$in"
printf '[Calendar]\nLeft=3000\nTop=200\nFont.Name=IPAPGothic\nFont.Size=72\nFont.Color=16777215\nRokuyo=1\nShadow=1\nH_Space=40\nV_Space=20\n' >"$ini"
render=("$koyomaru" --render "$in" -o "$dir/out.jpg" --settings "$ini" --month 2026-12 --quality 90)

# ImageMagick draws every text the calendar has, where the calendar has it.
font=$(fc-match -f '%{file}' IPAPGothic)
draws=()
while IFS=$'\t' read -r x y size _color _w _h text; do
  [[ $x == \#* ]] && continue
  px=$(((size * 96 + 36) / 72))
  draws+=(-pointsize "$px" -draw "text $x,$((y + px)) '${text//\'/\\\'}'")
done < <("$koyomaru" --render --layout "$in" --settings "$ini" --month 2026-12)
texts=$((${#draws[@]} / 4))
magick_draw=("$magick" "$in" -font "$font" -fill white "${draws[@]}" -quality 90 "$dir/magick.jpg")

# Seconds and max RSS (KiB) of one run of "$@", appended to the named arrays.
measure() {
  local -n secs=$1 rss=$2
  shift 2
  local out
  /usr/bin/time -o "$dir/time" -f '%e %M' "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  out=$(tail -1 "$dir/time")
  secs+=("${out% *}")
  rss+=("${out#* }")
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

seq_t=() seq_m=() pipe_t=() pipe_m=() ko_t=() ko_m=() im_t=() im_m=()
for ((i = 0; i < runs; i++)); do
  measure seq_t seq_m bash -c 'djpeg "$1" >"$2/plain.ppm" && cjpeg -quality 90 "$2/plain.ppm" >"$2/plain.jpg"' - "$in" "$dir"
  measure pipe_t pipe_m bash -c 'djpeg "$1" | cjpeg -quality 90 >"$2/pipe.jpg"' - "$in" "$dir"
  measure ko_t ko_m "${render[@]}"
  measure im_t im_m "${magick_draw[@]}"
done
rm -f "$dir"/plain.* "$dir"/pipe.jpg
seq=$(median "${seq_t[@]}") pipe=$(median "${pipe_t[@]}") ko=$(median "${ko_t[@]}") im=$(median "${im_t[@]}")
decoded_kib=$((6000 * 4000 * 3 / 1024))
echo "--render 6000 x 4000 JPEG to JPEG, $texts texts, median of $runs alternating runs"
printf '  djpeg then cjpeg     %6.2f s\n' "$seq"
printf '  djpeg | cjpeg        %6.2f s\n' "$pipe"
printf '  koyomaru --render    %6.2f s  %s x djpeg then cjpeg, %s x the pipe, max RSS %s MiB (%s x the decoded picture)\n' \
  "$ko" "$(ratio "$ko" "$seq")" "$(ratio "$ko" "$pipe")" "$(($(median "${ko_m[@]}") / 1024))" \
  "$(ratio "$(median "${ko_m[@]}")" "$decoded_kib")"
printf '  ImageMagick          %6.2f s  koyomaru is %s x ImageMagick, max RSS %s MiB\n' \
  "$im" "$(ratio "$ko" "$im")" "$(($(median "${im_m[@]}") / 1024))"

# CPU time of a tiny conversion: many runs in one shell, less the shell's
# own cost of starting a program that does nothing.
"$magick" -size 32x32 gradient:red-blue "$dir/small.bmp"
"$magick" -size 32x32 gradient:red-blue -quality 90 "$dir/small.jpg"
cpu_ms() {
  local n=200 out
  /usr/bin/time -o "$dir/time" -f '%U %S' bash -c 'for ((i = 0; i < $0; i++)); do "$@" >/dev/null; done' "$n" "$@"
  out=$(tail -1 "$dir/time")
  awk -v u="${out% *}" -v s="${out#* }" -v n="$n" 'BEGIN {printf "%.2f", (u + s) * 1000 / n}'
}
base=$(cpu_ms /bin/true)
echo "--convert 32 x 32, CPU (user + sys) per run, less /bin/true's $base ms"
for pair in "small.bmp small.png" "small.jpg small-out.jpg" "small.bmp small-out.bmp"; do
  set -- $pair
  ms=$(cpu_ms "$koyomaru" --convert "$dir/$1" "$dir/$2")
  printf '  %-28s %6.2f ms\n' "$1 -> ${2##*.}" "$(awk -v a="$ms" -v b="$base" 'BEGIN {print a - b}')"
done
