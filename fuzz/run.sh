#!/usr/bin/env bash
# Runs the harnesses under afl-fuzz, JOBS at a time, each for SECONDS, then
# prints the executions each reached and what it found.
# Usage: fuzz/run.sh BUILD_DIR OUT_DIR SECONDS [JOBS] [HARNESS...]
#   HARNESS names without "fuzz_" (default: every fuzz_* in BUILD_DIR).
# A harness that already has OUT_DIR/NAME resumes its queue.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR OUT_DIR SECONDS [JOBS] [HARNESS...]}" && pwd)
out=${2:?OUT_DIR}
secs=${3:?SECONDS}
jobs=${4:-3}
shift $(( $# < 4 ? $# : 4 ))
mkdir -p "$out"
out=$(cd "$out" && pwd)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$build"/fuzz_*; do [ -x "$f" ] && names+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi

export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1
run_one() {
  local name=$1 input="$here/seeds/$1"
  [ -d "$out/$name/default/queue" ] && input=-  # resume
  timeout $((secs + 120)) afl-fuzz -i "$input" -o "$out/$name" -m none -t 2000 -V "$secs" \
    -- "$build/fuzz_$name" > "$out/$name.log" 2>&1 || true
}
export -f run_one
export here build out secs
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

printf '%-14s %12s %8s %6s\n' harness execs crashes hangs
for name in "${names[@]}"; do
  stats="$out/$name/default/fuzzer_stats"
  [ -f "$stats" ] || { printf '%-14s %s\n' "$name" "no stats (see $out/$name.log)"; continue; }
  get() { awk -F' *: *' -v k="$1" '$1 == k { print $2 }' "$stats"; }
  printf '%-14s %12s %8s %6s\n' "$name" "$(get execs_done)" "$(get saved_crashes)" "$(get saved_hangs)"
done
