#!/usr/bin/env bash
# Screenshots a gallery program under Xvfb and checks that its window shows.
#   gallery_test.sh SCREENSHOT_SCRIPT GALLERY CHECKER OUT.png LEFT TOP WIDTH HEIGHT [GALLERY ARGS...]
set -euo pipefail
[ $# -ge 8 ] || { echo "usage: gallery_test.sh SCREENSHOT GALLERY CHECKER OUT.png LEFT TOP WIDTH HEIGHT [ARGS...]" >&2; exit 2; }
screenshot=$1 gallery=$2 checker=$3 out=$4
rm -f "$out"
# The screen is taken once the checker finds the window drawn, not after a fixed time.
"$screenshot" "$out" --size 1280x900 --until "\"$checker\" \"\$1\" $5 $6 $7 $8" -- "$gallery" "${@:9}"
"$checker" "$out" "$5" "$6" "$7" "$8"
