#!/usr/bin/env bash
# The harness's waits last their full time whatever the wall clock does. Run under libfaketime with the wall
# clock going 100 times too fast (as it leaps for a moment when a machine steps its time), a wait of 3 s still
# takes 2 s or more on the clock that only runs forward, while the wall clock shows minutes.
#
#   harness_clock_test.sh LIBFAKETIME
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: harness_clock_test.sh LIBFAKETIME" >&2; exit 2; }
if [ -z "${ZR_WALL_CLOCK_FAKED:-}" ]; then
  ZR_WALL_CLOCK_FAKED=1 LD_PRELOAD="$1" FAKETIME="+0 x100" exec "$0" "$@"
fi

harness_name=harness_clock_test
# shellcheck source=harness.sh
source "$(dirname "$(realpath "$0")")/harness.sh"
prog_pid=$$ # wait_for gives up when this process has ended

# The test's own reading of the forward clock, apart from the harness's now_s, which is what is under test.
uptime_s() { read -r up _ </proc/uptime && echo "${up%.*}"; }
wall_from=$(date +%s) from=$(uptime_s)
wait_for 3 false
waited=$(($(uptime_s) - from)) wall=$(($(date +%s) - wall_from))
echo "$harness_name: a wait of 3 s took $waited s on the forward clock, $wall s on the wall clock"
[ "$waited" -ge 2 ] || { echo "$harness_name: FAILED: the wait ended early, counted on the wall clock" >&2; exit 1; }
[ "$wall" -ge 60 ] || { echo "$harness_name: FAILED: the wall clock ran at its own pace, not faked" >&2; exit 1; }
echo "$harness_name: passed"
