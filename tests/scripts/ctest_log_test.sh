#!/usr/bin/env bash
# What scripts/test shows of a CTest run, judged on the logs of real CTest runs with labels (as the project's
# tests have): of a run that passed, CTest's summary line and its total time, which a reader of the CI output
# looks for, without the time per label between them; of a run that failed, the failed test and the summary,
# without the lines of the tests that passed.
#
#   ctest_log_test.sh CTEST_LOG_SH
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: ctest_log_test.sh CTEST_LOG_SH" >&2; exit 2; }
# shellcheck source=/dev/null
source "$1"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zr-ctest-log.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "ctest_log_test: $*" >&2; failed=1; }

# A CTest run of the tests named "NAME LABEL RESULT" (RESULT true or false) into LOG.
run_ctest() { # LOG TEST...
  local log=$1 dir=$tmp/project-$RANDOM
  shift
  mkdir -p "$dir"
  for t in "$@"; do
    read -r name label result <<<"$t"
    printf 'add_test(%s "%s")\nset_tests_properties(%s PROPERTIES LABELS %s)\n' \
      "$name" "$(command -v "$result")" "$name" "$label" >>"$dir/CTestTestfile.cmake"
  done
  (cd "$dir" && ctest --output-on-failure >"$log" 2>&1) || true
}

run_ctest "$tmp/passed.log" "unit_one core true" "e2e_two e2e true" "unit_three app true"
shown=$(show_summary "$tmp/passed.log")
want="100% tests passed, 0 tests failed out of 3"
[ "$(head -n 1 <<<"$shown")" = "$want" ] || fail "passed run: first line shown is not \"$want\": $shown"
grep -q '^Total Test time' <<<"$shown" || fail "passed run: no total time shown: $shown"
[ "$(wc -l <<<"$shown")" -eq 2 ] || fail "passed run: more than the summary and the total time: $shown"

run_ctest "$tmp/failed.log" "unit_one core true" "e2e_two e2e false"
shown=$(show_failures "$tmp/failed.log")
grep -q 'e2e_two .*Failed' <<<"$shown" || fail "failed run: the failed test is not shown: $shown"
grep -q '^50% tests passed, 1 tests failed out of 2' <<<"$shown" || fail "failed run: no summary shown: $shown"
grep -q 'unit_one .*Passed' <<<"$shown" && fail "failed run: a test that passed is shown: $shown"

[ "$failed" = 0 ] && echo "ctest_log_test: passed"
exit "$failed"
