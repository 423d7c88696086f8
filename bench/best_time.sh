# Sourced by the benchmark scripts: best COMMAND... prints the best wall time of three runs of
# COMMAND, in seconds, its output and input kept out of the way.
best() {
  local best="" t
  for _ in 1 2 3; do
    TIMEFORMAT=%R
    t=$({ time "$@" >/dev/null 2>&1 </dev/null; } 2>&1)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
