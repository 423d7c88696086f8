# Sourced by the benchmark scripts: best COMMAND... prints the best wall time of three runs of
# COMMAND (BEST_RUNS runs when set), in seconds, its output and input kept out of the way.
best() {
  local best="" t
  for _ in $(seq "${BEST_RUNS:-3}"); do
    TIMEFORMAT=%R
    t=$({ time "$@" >/dev/null 2>&1 </dev/null; } 2>&1)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# best_after PREPARE COMMAND...: as best, with PREPARE run untimed before each run, so that
# every run starts from the same state (a new output folder, a fresh copy to change in place).
best_after() {
  local prepare=$1 best="" t
  shift
  for _ in $(seq "${BEST_RUNS:-3}"); do
    "$prepare"
    TIMEFORMAT=%R
    t=$({ time "$@" >/dev/null 2>&1 </dev/null; } 2>&1)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
