#!/usr/bin/env bash
# The sound checker's "through" check on made sounds: a tone with a break in it, where only a short silence
# (the live player's fresh start) may pass, and only when allowed.
#
#   check_test.sh SOUND_CHECKER
set -uo pipefail
[ $# -eq 1 ] && [ -x "$1" ] || { echo "usage: check_test.sh SOUND_CHECKER" >&2; exit 2; }
checker=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zr-sound-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Pieces of 8 kHz 16-bit sound.
"$checker" bursts "$tmp/401" 5 401 1000 0 && "$checker" bursts "$tmp/301" 5 301 1000 0 || exit 1
head -c 4160 /dev/zero >"$tmp/lead-in"       # half a run of the player at the default setting
head -c 8320 /dev/zero >"$tmp/run"           # a whole run
head -c 24000 /dev/zero >"$tmp/muted"        # 0.75 s
head -c 4160 /dev/urandom >"$tmp/noise"

failed=0
# EXPECT (pass or fail), the pieces joined with +, then the check's numbers.
while read -r expect pieces numbers; do
  file="$tmp/sound.raw"
  : >"$file"
  for p in ${pieces//+/ }; do cat "$tmp/$p" >>"$file"; done
  # shellcheck disable=SC2086
  if "$checker" through "$file" 401 $numbers >"$tmp/out.txt" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expect" ]; then
    echo "FAILED: through 401 $numbers on $pieces: $got, not $expect" >&2
    cat "$tmp/out.txt" >&2
    failed=1
  fi
done <<'CASES'
pass 401+401           1 9
fail 401+401           1 11
fail 401+lead-in+401   1 9
pass 401+lead-in+401   1 9 0.6
pass 401+run+401       1 9 0.6
pass 401+lead-in+401+lead-in+401 1 14 0.6
fail 401+muted+401     1 9 0.6
fail 401+noise+401     1 9 0.6
fail 401+lead-in+301   1 9 0.6
fail 301+lead-in+401   1 9 0.6
CASES
[ "$failed" = 0 ] && echo "passed"
exit "$failed"
