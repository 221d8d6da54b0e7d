#!/usr/bin/env bash
# Runs every test under a virtual X display (the GUI tests need one), then prints a summary (passed,
# failed, skipped, the ten slowest). Arguments go to ctest: ./run-tests.sh -R '^common\.' runs one area.
set -uo pipefail
cd "$(dirname "$0")"
if [ ! -d build ]; then
  cmake -S . -B build -G Ninja && cmake --build build -j"$(nproc)" || exit 1
fi
# The run's own temporary folder and home: every test cleans up after itself and never touches the real
# home, and the last step names what one left in either. A failed journey's screenshots stay where they
# always did.
outer_tmp=${TMPDIR:-/tmp}
# One level below the outer folder, as /tmp is below the root: the paths the tests make (sockets, the
# file dialog's path bar) stay about as long as they always were.
run_tmp=$(mktemp -d "$outer_tmp/frameloom-tmp.XXXXXX") || exit 1
run_home=$(mktemp -d "$outer_tmp/frameloom-home.XXXXXX") || { rm -rf "$run_tmp"; exit 1; }
run_folders=("$run_tmp" "$run_home")
trap 'rm -rf "${run_folders[@]}"' EXIT
# Open as /tmp is: the tests that act as another user reach their own folders in it.
chmod 1777 "$run_tmp" || exit 1
export JOURNEY_EVIDENCE="${JOURNEY_EVIDENCE:-$outer_tmp/journey-evidence}"
# A journey's home stays directly in the outer folder, kept there when the journey fails: the file
# dialog's path bar shows a folder of its home whole only at that depth.
export JOURNEY_HOMES="${JOURNEY_HOMES:-$outer_tmp}"
export TMPDIR="$run_tmp" HOME="$run_home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
# The desktop's services that no test is about stay out of the user's folders: no accessibility bus,
# settings in memory, and a runtime folder of the run's own where the session gives none.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
# Mesa keeps its shader cache in the account's home from the password database, whatever HOME says.
export MESA_SHADER_CACHE_DISABLE=true
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d "$outer_tmp/frameloom-run.XXXXXX") || exit 1
  export XDG_RUNTIME_DIR
  run_folders+=("$XDG_RUNTIME_DIR")
fi
report="$PWD/build/Testing/results.xml"
mkdir -p build/Testing/Temporary
# ctest starts the costliest tests first, but a fresh build has no costs yet and would start them last,
# the journeys that produce (one at a time) among them: it starts from the slow tests' usual times
# (tools/test_costs.txt, from tools/test_summary.py --costs) and keeps its own from then on.
costs=build/Testing/Temporary/CTestCostData.txt
[ -f "$costs" ] || cp tools/test_costs.txt "$costs"
rm -f "$report"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure --timeout 300 -j"$(nproc)" \
  --output-junit "$report" "$@"
status=$?
[ -f "$report" ] && python3 tools/test_summary.py "$report"
tools/test_leftovers.sh "$TMPDIR" "$HOME" || status=1
exit $status
