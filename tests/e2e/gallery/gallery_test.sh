#!/usr/bin/env bash
# Screenshots the toolkit gallery under Xvfb and checks that its window shows.
#   gallery_test.sh SCREENSHOT_SCRIPT GALLERY CHECKER OUT.png LEFT TOP WIDTH HEIGHT
set -euo pipefail
[ $# -eq 8 ] || { echo "usage: gallery_test.sh SCREENSHOT GALLERY CHECKER OUT.png LEFT TOP WIDTH HEIGHT" >&2; exit 2; }
screenshot=$1 gallery=$2 checker=$3 out=$4
rm -f "$out"
"$screenshot" "$out" --size 1280x900 -- "$gallery"
"$checker" "$out" "$5" "$6" "$7" "$8"
