# What scripts/test shows of a CTest run's log (sourced by it and by its test, tests/scripts/ctest_log_test.sh).

# A failed run's log without the lines of what passed (gtest's own lines of each case that passed, too).
show_failures() {
  grep -v -e '^ *[0-9]*/[0-9]* Test *#[0-9]*: .* Passed' -e '^\[ RUN  ' -e '^\[       OK \]' "$1" | tail -300
}

# A passed run's summary as CTest gives it ("100% tests passed, 0 tests failed out of N") and its total time,
# without the time per label that CTest prints between the two.
show_summary() {
  grep -E '^[0-9]+% tests passed, |^Total Test time' "$1"
}
