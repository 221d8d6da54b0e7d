#!/bin/bash
# Builds the threaded parts' tests with ThreadSanitizer and with AddressSanitizer + UBSan in
# scratch folders beside the tree and runs them under a headless X server. By hand, not in CI:
#   tools/sanitizers/run.sh tsan|asan [build|run|all] [repeats]
# ONLY="target ..." narrows the programs, GTEST_FILTER their cases, LOCALES the locales (default
# "C.UTF-8 de_DE.UTF-8"), e.g. fifty runs of one case in German:
#   ONLY=authed_theme_test GTEST_FILTER='PageBuilder.*' LOCALES=de_DE.UTF-8 tools/sanitizers/run.sh asan run 50
# The folders (build-tsan, build-asan) are large: delete them when done.
set -euo pipefail
kind=${1:?tsan or asan}
step=${2:-all}
repeats=${3:-1}
src=$(cd "$(dirname "$0")/../.." && pwd)
here=$src/tools/sanitizers
out=$src/build-$kind
jobs=${JOBS:-4}

case $kind in
  tsan) flags="-fsanitize=thread" ;;
  asan) flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined" ;;
  *) echo "unknown kind $kind" >&2; exit 2 ;;
esac

# The tests of the parts that hand work between threads, and what they start or load.
targets=(graphics_scanner_test graphics_acquire_test
         authed_preview_test authed_theme_test
         med_tracklist_items_test med_previewcache_test med_previewpage_test med_playerevent_test
         moviedisc_preview_panel_test
         med_statusframe_test med_produce_test med_discproduce_test)
if [[ -n ${ONLY:-} ]]; then read -r -a targets <<<"$ONLY"; fi

if [[ $step == build || $step == all ]]; then
  # No ccache: the shared cache holds the ordinary build and is too small for both.
  cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags -fno-omit-frame-pointer" -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" >/dev/null
  cmake --build "$out" -j"$jobs" --target "${targets[@]}"
fi

if [[ $step == run || $step == all ]]; then
  export TSAN_OPTIONS="suppressions=$here/tsan.supp external_symbolizer_path=$(command -v llvm-symbolizer || true) halt_on_error=0 exitcode=66 second_deadlock_stack=1 report_signal_unsafe=0"
  # GTK, GLib and fontconfig keep their caches to the end: leaks are not looked for here.
  export ASAN_OPTIONS="detect_leaks=0 abort_on_error=0 exitcode=66"
  export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 exitcode=66"
  logs=$out/logs
  mkdir -p "$logs"
  failed=0
  for ((round = 1; round <= repeats; ++round)); do
    for t in "${targets[@]}"; do
      for locale in ${LOCALES:-C.UTF-8 de_DE.UTF-8}; do
        log=$logs/$t.$locale.$round.log
        # 66: the sanitizer reported; the run is clean when every report lies inside a library.
        status=0
        LC_ALL=$locale xvfb-run -a -s "-screen 0 1280x1024x24" "$out/bin/$t" >"$log" 2>&1 || status=$?
        summary=$(python3 "$here/triage.py" "$src" "$log" | tail -n +1 | grep "reports with") || true
        if [[ $status == 0 || ( $status == 66 && $summary == "0 reports"* ) ]] && grep -q "^\[  PASSED  \]" "$log" &&
           ! grep -q "^\[  FAILED  \]" "$log"; then
          echo "clean  $t $locale run $round ($summary)"
        else
          echo "FAILED $t $locale run $round, exit $status, $summary (log: $log)"; failed=1
        fi
      done
    done
  done
  exit $failed
fi
