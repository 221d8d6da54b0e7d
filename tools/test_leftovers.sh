#!/usr/bin/env bash
# Names what a test run left in its own temporary folder and home (run-tests.sh gives it both, empty) and
# fails when there is anything: every test removes what it made and keeps its files out of the home.
# Usage: tools/test_leftovers.sh TMPDIR HOME
set -uo pipefail
tmp=$1 home=$2
left=0
for place in "$tmp" "$home"; do
  [ -d "$place" ] || continue
  # What the run's own harness makes there and removes itself is gone by now; nothing is allowed.
  entries=$(find "$place" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort)
  [ -n "$entries" ] || continue
  if [ "$place" = "$tmp" ]; then
    echo "the tests left these in the temporary folder (\$TMPDIR):"
  else
    echo "the tests wrote these into the home (\$HOME) instead of one of their own:"
  fi
  while IFS= read -r name; do
    # The files inside name the test that made them more often than the folder does.
    inside=$(find "$place/$name" -mindepth 1 -maxdepth 2 -printf '%P\n' 2>/dev/null | LC_ALL=C sort | head -4 | paste -sd' ')
    size=$(du -sh "$place/$name" 2>/dev/null | cut -f1)
    echo "  $name ($size)${inside:+: $inside}"
  done <<<"$entries"
  left=1
done
[ $left -eq 0 ] && echo "the tests left nothing in the temporary folder or the home"
exit $left
