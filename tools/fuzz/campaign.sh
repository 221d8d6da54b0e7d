#!/usr/bin/env bash
# Runs a fuzz campaign of every target (by hand; CI only replays the seeds), from its seeds, with
# AddressSanitizer and UBSan, optimised, at the lowest priority so that it takes only idle processors.
#   tools/fuzz/campaign.sh [BUILD_DIR]      (default build-fuzz beside this checkout)
#   FUZZ_SECONDS=600   each target's time          FUZZ_PARALLEL=6  targets at once
#   FUZZ_ONLY=REGEX    only the targets whose names match      FUZZ_TIMEOUT=30  seconds an input may take
# Prints one line per target: its executions, and what stopped it (the input is kept in the results
# folder it names, never in the checkout).
set -euo pipefail
# The window toolkit's targets need a display: a private one where none is given.
if [ -z "${DISPLAY:-}" ] && [ -z "${FUZZ_DISPLAY_STARTED:-}" ]; then
  FUZZ_DISPLAY_STARTED=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
cd "$(dirname "$0")/../.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-600}
parallel=${FUZZ_PARALLEL:-6}
# The timer counts the wall clock: at the lowest priority on a busy machine an input waits its turn.
timeout=${FUZZ_TIMEOUT:-30}
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
[ -f "$build/CMakeCache.txt" ] ||
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DFRAMELOOM_FUZZ=ON -DFRAMELOOM_SANITIZE=ON "${launcher[@]}" > /dev/null
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\([a-z0-9_]*_fuzz\): .*/\1/p' | grep -v '^cmake_' | sort -u)
if [ -n "${FUZZ_ONLY:-}" ]; then
  mapfile -t targets < <(printf '%s\n' "${targets[@]}" | grep -E "$FUZZ_ONLY" || true)
fi
[ "${#targets[@]}" -gt 0 ] || { echo "no fuzz targets" >&2; exit 1; }
# The seeds the build makes (the replay tests' fixtures) are made here too, with the programs that make them.
mapfile -t makers < <(ninja -C "$build" -t targets all | sed -n 's/^\([a-z0-9_]*make[a-z0-9_]*seeds\): .*/\1/p' | sort -u)
nice -n 19 cmake --build "$build" -j"$parallel" --target "${targets[@]}" "${makers[@]}" > /dev/null
seed_tests=$(ctest --test-dir "$build" --show-only=json-v1 2> /dev/null | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    if "seed" in test["name"] and any(p["name"] == "FIXTURES_SETUP" for p in test.get("properties", [])):
        print(test["name"].replace(".", "[.]"))
' | paste -sd'|')
[ -z "$seed_tests" ] || nice -n 19 ctest --test-dir "$build" -R "^($seed_tests)\$" > /dev/null ||
  echo "some seeds could not be made: ctest --test-dir $build -R '^($seed_tests)\$'" >&2
source "$(dirname "$0")/seeds.sh"

results=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-campaign.XXXXXX")
echo "results: $results"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/med/fuzz/lsan.supp}
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory MESA_SHADER_CACHE_DISABLE=true
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME

campaign() {
  local target=$1 own="$results/$1" path starts=() folders=()
  # Each target in folders of its own: what it writes stays there, and two targets never meet.
  mkdir -p "$own/corpus" "$own/home" "$own/tmp" "$own/run"
  chmod 700 "$own/run"
  # Seed files go into the fresh folder: a campaign takes folders only.
  for path in $(seeds_of "$target"); do
    if [ -d "$path" ]; then
      starts+=("$path")
      folders+=("$path")
    elif [ -f "$path" ]; then
      cp "$path" "$own/corpus/" && starts+=("$path")
    fi
  done
  local status=0 runs
  HOME="$own/home" TMPDIR="$own/tmp" XDG_RUNTIME_DIR="$own/run" nice -n 19 "$build/bin/$target" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="$timeout" -print_final_stats=1 \
    -artifact_prefix="$own/" "$own/corpus" "${folders[@]}" > "$own/log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$own/log" | tail -1)
  if [ "$status" = 0 ]; then
    printf 'clean  %-36s %12s runs  %d seeds\n' "$target" "${runs:-?}" "${#starts[@]}"
  else
    printf 'FOUND  %-36s %12s runs  %s\n' "$target" "${runs:-?}" "$(ls "$own" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' | head -1)"
    return 1
  fi
}
running=0 failed=0
for target in "${targets[@]}"; do
  campaign "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
wait || failed=1
exit "$failed"
