#!/usr/bin/env bash
# What a CI run left outside its checkout: in the real home (the account's, which Mesa and others find
# through the password database whatever HOME says) and in the system's temporary folder.
#   tools/outside_leftovers.sh snapshot FILE    lists what is there now
#   tools/outside_leftovers.sh compare FILE     names what is there now and was not then; fails if any
set -uo pipefail
mode=${1:-} list=${2:-}
[ -n "$list" ] && { [ "$mode" = snapshot ] || [ "$mode" = compare ]; } ||
  { echo "usage: $0 snapshot|compare FILE" >&2; exit 2; }
checkout=$(cd "$(dirname "$0")/.." && pwd -P)
home=$(getent passwd "$(id -u)" | cut -d: -f6)
places=()
for place in "$home" /tmp /var/tmp; do
  [ -d "$place" ] && places+=("$(cd "$place" && pwd -P)")
done
# Not the run's: the checkout itself (it may stand in either place), the X server's sockets, and a
# compiler cache the machine was set up with.
skip=("$checkout" /tmp/.X11-unix /tmp/.ICE-unix /tmp/.font-unix /tmp/.XIM-unix /tmp/.Test-unix)
if command -v ccache > /dev/null; then
  cache=$(ccache -k cache_dir 2>/dev/null) && [ -n "$cache" ] && skip+=("$cache")
fi
prune=()
for s in "${skip[@]}"; do prune+=(-path "$s" -o); done
# The whole walk first: sort's own scratch file in /tmp would otherwise be found as new.
now() {
  local found
  found=$(find "${places[@]}" -xdev \( "${prune[@]}" -false \) -prune -o -print 2>/dev/null)
  LC_ALL=C sort -u <<<"$found"
}
if [ "$mode" = snapshot ]; then
  now > "$list"
  exit 0
fi
new=$(now | LC_ALL=C comm -13 "$list" -)
[ -z "$new" ] && { echo "the run left nothing in the home ($home) or the temporary folders"; exit 0; }
echo "the run left these outside its checkout:"
# A folder's contents are named by the folder.
awk 'NR == 1 || index($0, last "/") != 1 { print "  " $0; last = $0 }' <<<"$new" | head -40
exit 1
