#!/bin/bash
# The koyomaru command converts pictures and lists formats without loading
# Qt: neither it nor any library it loads may need a Qt library.
# Usage: links_no_qt_test.sh PATH-TO-KOYOMARU
set -euo pipefail
program=$1
[[ -x $program ]] || { echo "FAIL: $program is no program"; exit 1; }
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || { echo "FAIL: readelf found no needed libraries in $program"; exit 1; }
loaded=$(ldd "$program")
if grep -i 'qt' <<<"$needed"$'\n'"$loaded"; then
  echo "FAIL: $program needs Qt (above)"
  exit 1
fi
echo "$program needs no Qt: $(tr '\n' ' ' <<<"$needed")"
