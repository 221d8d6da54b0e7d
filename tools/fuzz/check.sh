#!/usr/bin/env bash
# Builds every fuzz target with clang, AddressSanitizer and UBSan, and runs each once over its seeds.
#   tools/fuzz/check.sh [BUILD_DIR]      (default build-fuzz-check beside this checkout)
#   FUZZ_ONLY=REGEX tools/fuzz/check.sh  only the targets whose names match
# A target's seeds are the folders and files its replay test names in the same build, and the seed
# folder its sources keep (<area>/fuzz/seeds/<name>, <area>/fuzz/corpus/<name>, <area>/fuzz/<name>_seeds
# for the target <area>_<name>_fuzz; <area>/fuzz/seeds for an area of one target; those of other names
# named below); a target with neither starts on one empty input. The script ends non-zero when a target
# does not build or an input stops it, or when a library of the project's that a target links or opens
# carries no coverage (tools/fuzz/coverage_check.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-fuzz-check}
jobs=${FUZZ_JOBS:-6}

launcher=()
# CCACHE_DISABLE=1 measures a build from scratch: no launcher then.
[ -z "${CCACHE_DISABLE:-}" ] && command -v ccache > /dev/null &&
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# One pass over the seeds needs the sanitizers, not the optimiser: unoptimised code compiles in a
# fraction of the time (campaigns build as the README says, optimised).
# Warnings fail this build as they fail the main one.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DFRAMELOOM_FUZZ=ON -DFRAMELOOM_SANITIZE=ON -DFRAMELOOM_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 "${launcher[@]}" > /dev/null

# The programs only, not CMake's helper targets of the same ending.
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\([a-z0-9_]*_fuzz\): .*/\1/p' | grep -v '^cmake_' | sort -u)
if [ -n "${FUZZ_ONLY:-}" ]; then
  mapfile -t targets < <(printf '%s\n' "${targets[@]}" | grep -E "$FUZZ_ONLY" || true)
fi
[ "${#targets[@]}" -gt 0 ] || { echo "no fuzz targets" >&2; exit 1; }
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

source "$(dirname "$0")/seeds.sh"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: > "$scratch/empty"
failed=0
# The targets' scratch files and settings stay in the run's own folders, removed with it.
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" TMPDIR="$scratch/tmp" XDG_RUNTIME_DIR="$scratch/run" MESA_SHADER_CACHE_DISABLE=true
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
# No accessibility bus and settings in memory, as in the tests: either would start a session bus that
# writes into the account's real home.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
for target in "${targets[@]}"; do
  folders=() files=()
  for path in $(seeds_of "$target"); do
    if [ -d "$path" ]; then
      [[ " ${folders[*]} " == *" $path "* ]] || folders+=("$path")
    elif [ -f "$path" ]; then
      files+=("$path")
    fi
  done
  [ "${#folders[@]}" -eq 0 ] && [ "${#files[@]}" -eq 0 ] && files=("$scratch/empty")
  log="$scratch/$target.log"
  ok=1
  # The dynamic loader logs what the run opens, for the coverage check below.
  export LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/$target.ld"
  # The fresh folder first: libFuzzer writes what it finds there, never into the seeds; a stopping input
  # goes to the scratch folder, not into the checkout.
  if [ "${#folders[@]}" -gt 0 ]; then
    mkdir -p "$scratch/$target"
    "$build/bin/$target" -runs=0 -rss_limit_mb=2048 -timeout=30 -artifact_prefix="$scratch/$target-" "$scratch/$target" \
      "${folders[@]}" > "$log" 2>&1 || ok=0
  fi
  if [ "$ok" = 1 ] && [ "${#files[@]}" -gt 0 ]; then
    "$build/bin/$target" -rss_limit_mb=2048 -timeout=30 -artifact_prefix="$scratch/$target-" "${files[@]}" >> "$log" 2>&1 || ok=0
  fi
  unset LD_DEBUG LD_DEBUG_OUTPUT
  # The target's own process, not the helpers it starts.
  for ld in "$scratch/$target".ld.*; do
    grep -q "initialize program: .*/$target\$" "$ld" 2>/dev/null &&
      sed -n 's/.*calling init: \(.*\)$/\1/p' "$ld" >> "$scratch/$target.opened"
  done
  if [ "$ok" = 1 ]; then
    echo "ok     $target (${#folders[@]} folders, ${#files[@]} files)"
  else
    echo "FAILED $target"
    tail -n 30 "$log" | sed 's/^/    /'
    failed=1
  fi
done
tools/fuzz/coverage_check.sh "$build" "${targets[@]}" -- "$scratch"/*.opened || failed=1
exit "$failed"
