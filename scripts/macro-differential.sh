#!/usr/bin/env bash
# Differential run of the macro engine: the engine of OLD_COMMIT against the
# one of this working tree, on COUNT generated macros (seed SEED), every
# golden case and the macro tables of the C++ tests.
#
#   scripts/macro-differential.sh OLD_COMMIT [COUNT] [SEED]
#
# The old engine is built from git history in a temporary worktree outside
# the repository (removed at the end); both sides build only the macro
# library and this tree's driver (tests/macro_diff/macro_outcomes.cpp).
# Prints the first differences (each case with the cases before it in its
# group and both outcomes) or "identical: N cases"; exit status 0 when
# identical.
#
# Settings: JOBS (build jobs, 4), MACRO_DIFF_SANITIZE=ON (both sides under
# ASan and UBSan), MACRO_DIFF_SHOW (differences shown, 10),
# MACRO_DIFF_TIMEOUT (seconds per side, 1800), MACRO_DIFF_KEEP=DIR (keep the
# cases and both outputs there), MACRO_DIFF_OLD_PATCH=FILE (a patch applied
# to the old tree before it builds: to see that a fault of the engine shows).
set -euo pipefail
old=${1:?usage: scripts/macro-differential.sh OLD_COMMIT [COUNT] [SEED]}
count=${2:-3000}
seed=${3:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
here=$root/tests/macro_diff
old_hash=$(git -C "$root" rev-parse --verify "$old^{commit}")

work=$(mktemp -d "${TMPDIR:-/tmp}/macro-diff.XXXXXX")
cleanup() {
  git -C "$root" worktree remove --force "$work/old-src" >/dev/null 2>&1 || true
  git -C "$root" worktree prune >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

git -C "$root" worktree add --detach "$work/old-src" "$old_hash" >/dev/null 2>&1
if [ -n "${MACRO_DIFF_OLD_PATCH:-}" ]; then
  git -C "$work/old-src" apply "$(realpath "$MACRO_DIFF_OLD_PATCH")"
fi

# The driver and its one header beside it, so that each side finds the
# engine's headers in its own tree only.
mkdir -p "$work/driver/tests/support"
cp "$here/macro_outcomes.cpp" "$work/driver/"
cp "$root/tests/support/script_error_class.h" "$work/driver/tests/support/"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# build SIDE TREE: the driver against TREE's macro library, into
# $work/SIDE-build/macro_outcomes.
build() {
  local side=$1 tree=$2
  mkdir -p "$work/$side"
  cat >"$work/$side/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(macro_diff_$side LANGUAGES C CXX)
add_subdirectory("$tree" tree EXCLUDE_FROM_ALL)
add_executable(macro_outcomes "$work/driver/macro_outcomes.cpp")
target_include_directories(macro_outcomes PRIVATE "$work/driver")
target_link_libraries(macro_outcomes PRIVATE vt_macro)
vt_target_defaults(macro_outcomes)
EOF
  echo "building the $side engine ($tree)" >&2
  cmake -S "$work/$side" -B "$work/$side-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_BUILD_TESTS=OFF \
        -DVT_BUILD_BENCH=OFF -DVT_SANITIZE="${MACRO_DIFF_SANITIZE:-OFF}" "${launcher[@]}" >"$work/$side-cmake.log" 2>&1 ||
    { cat "$work/$side-cmake.log" >&2; exit 2; }
  # Paths relative to the temporary folder and no working directory in the
  # hash: a later run hits the compiler cache.
  CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=1 cmake --build "$work/$side-build" -j"${JOBS:-4}" --target macro_outcomes \
        >"$work/$side-build.log" 2>&1 || { tail -40 "$work/$side-build.log" >&2; exit 2; }
}
build old "$work/old-src"
build new "$root"

python3 "$here/gen_macros.py" "$count" "$seed" >"$work/generated.txt"
python3 "$here/extract_cases.py" "$root"/tests/macro_ops/*_test.cpp "$root"/tests/macro/*_test.cpp \
  >"$work/tables.txt"
cases=("$work/generated.txt" "$root"/tests/macro/golden/*.macro "$work/tables.txt")

# run SIDE: every case; a crash is that case's outcome, and the run goes on
# with the next group.
run() {
  local side=$1 from=0 status
  : >"$work/$side.out"
  while :; do
    status=0
    (cd "$work" && ASAN_OPTIONS=detect_leaks=0 timeout "${MACRO_DIFF_TIMEOUT:-1800}" \
       "$work/$side-build/macro_outcomes" --from-group="$from" "${cases[@]}") \
       >>"$work/$side.out" 2>"$work/$side.err" || status=$?
    [ "$status" -eq 0 ] && return
    local last
    last=$(grep '^running case' "$work/$side.err" | tail -1 || true)
    if [ -z "$last" ]; then
      echo "the $side driver failed ($status) before its first case" >&2
      exit 2
    fi
    local case group
    case=$(echo "$last" | awk '{print $3}')
    group=$(echo "$last" | awk '{print $5}')
    printf '%s\t%s\t\t\t\t! crashed or timed out (status %s)\n' "$case" "$group" "$status" >>"$work/$side.out"
    echo "the $side engine stopped (status $status) at case $case; going on after its group" >&2
    from=$group
  done
}
run old
run new

if [ -n "${MACRO_DIFF_KEEP:-}" ]; then
  mkdir -p "$MACRO_DIFF_KEEP"
  cp "$work/generated.txt" "$work/tables.txt" "$work/old.out" "$work/new.out" "$MACRO_DIFF_KEEP/"
fi
echo "old: $old ($old_hash), new: the working tree; $count generated cases, seed $seed"
python3 "$here/compare_outcomes.py" "$work/old.out" "$work/new.out" "${MACRO_DIFF_SHOW:-10}"
