#!/usr/bin/env bash
# Fails, naming it, for each of the project's libraries a fuzz target reaches that carries none of the
# fuzzer's coverage counters: the fuzzer would run its code blind.
#   tools/fuzz/coverage_check.sh BUILD_DIR TARGET... [-- OPENED_LIST...]
# A target reaches what its link names (static libraries, shared ones, and the modules it is made to
# depend on because it opens them), what those shared ones need from the build in turn, and the
# build's libraries named in the OPENED_LIST files (one path a line: what a run of the target named
# NAME.opened opened).
set -euo pipefail
build=$(cd "$1" && pwd -P)
shift
targets=() opened_lists=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  targets+=("$1")
  shift
done
[ $# -gt 0 ] && shift
opened_lists=("$@")
bin=$build/bin

# The build's own libraries on a target's link: ninja names them relative to the build folder, the
# system's with absolute paths.
linked() {
  ninja -C "$build" -t query "bin/$1" | sed -n 's/^ *||\{0,1\} \([^/ ][^ ]*\.\(a\|so\)\)$/\1/p'
}

declare -A reached=()
queue=()
for target in "${targets[@]}"; do
  while read -r library; do
    queue+=("$build/$library:$target")
  done < <(linked "$target" | sort -u)
done
for list in "${opened_lists[@]}"; do
  [ -f "$list" ] || continue
  while read -r library; do
    case $library in "$bin"/*) queue+=("$library:$(basename "$list" .opened)") ;; esac
  done < "$list"
done
# Shared libraries bring what they need from beside them.
while [ "${#queue[@]}" -gt 0 ]; do
  entry=${queue[0]}
  queue=("${queue[@]:1}")
  library=${entry%:*}
  [ -n "${reached[$library]:-}" ] && continue
  reached[$library]=${entry##*:}
  case $library in *.so)
    while read -r needed; do
      [ -f "$bin/$needed" ] && queue+=("$bin/$needed:${entry##*:}")
    done < <(readelf -dW "$library" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  esac
done

failed=0
for library in $(printf '%s\n' "${!reached[@]}" | sort); do
  if [ ! -f "$library" ]; then
    echo "NOT BUILT  $library (reached by ${reached[$library]})"
    failed=1
  elif [ "$(readelf -SW "$library" 2>/dev/null | grep -c __sancov_cntrs || true)" = 0 ]; then
    echo "NO COVERAGE  ${library#"$build/"} (reached by ${reached[$library]})"
    failed=1
  fi
done
if [ "$failed" = 0 ]; then
  echo "coverage: the ${#reached[@]} libraries of the project's the targets reach carry the fuzzer's counters:"
  printf '%s\n' "${!reached[@]}" | sed "s,^$build/,," | sort | xargs echo " "
fi
exit "$failed"
