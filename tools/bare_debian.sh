#!/usr/bin/env bash
# Tries the README's two commands as a new user on a bare Debian 12 would: a minbase system with git
# made by debootstrap in a folder, a clean clone of a branch, then inside it
#   ./setup.sh && cmake -S . -B build -G Ninja && cmake --build build -j"$JOBS"
#   ./setup.sh && ./run-tests.sh -j"$JOBS"
# with the time of each written to <folder>/work/bare-times.log and the logs beside it.
#
# Usage (as root, with debootstrap installed): tools/bare_debian.sh [folder] [branch]
#   folder  defaults to /work/bare/debian12; an existing system there is reused (its packages stay)
#   branch  defaults to the current branch of this checkout
# Environment: JOBS (default: nproc), TEST_JOBS (default: JOBS), MIRROR and SECURITY_MIRROR (default: the
#   archives this machine's own apt sources name for bookworm and bookworm-security),
#   STEPS ("build test" by default; "setup" only runs setup.sh and configures, "build" stops after building),
#   CCACHE=1 builds through ccache with a cache of its own beside the folder (kept between runs).
# /tmp stays on the folder's disk, as on an installed Debian 12: a tmpfs there changes what tests see.
set -euo pipefail

[ "$(id -u)" = 0 ] || { echo "run as root (debootstrap, chroot and mounts)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "debootstrap is missing: apt-get install debootstrap" >&2; exit 2; }

here="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-/work/bare/debian12}"
branch="${2:-$(git -C "$here" rev-parse --abbrev-ref HEAD)}"
jobs="${JOBS:-$(nproc)}"
test_jobs="${TEST_JOBS:-$jobs}"
# The first archive this machine's apt sources (one-line or deb822) name for a suite.
apt_source_for() {  # suite
  local suite="$1"
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v suite="$suite" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++;
                                          if ($(i + 1) == suite) { print $i; exit } }'
  cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk -v suite="$suite" '/^[[:space:]]*$/ { if (deb && uri != "" && found) { print uri; deb = 0; exit } deb = 0; uri = ""; found = 0; next }
                           /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
                           /^URIs:/ { uri = $2 }
                           /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
                           END { if (deb && uri != "" && found) print uri }'
}
mirror="${MIRROR:-$(apt_source_for bookworm | head -n 1)}"
security="${SECURITY_MIRROR:-$(apt_source_for bookworm-security | head -n 1)}"
[ -n "$mirror" ] || { echo "no bookworm archive in this machine's apt sources: set MIRROR" >&2; exit 2; }
steps="${STEPS:-build test}"
clone=/work/frameloom  # inside the system; a folder under /work like the host's checkouts
times="$target/work/bare-times.log"

if [ ! -x "$target/usr/bin/git" ]; then
  mkdir -p "$target"
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$target" "$mirror"
fi
# The sources of an installed Debian 12: the release, its updates and the security archive.
cat > "$target/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
${security:+deb $security bookworm-security main}
EOF
cp /etc/resolv.conf "$target/etc/resolv.conf"

mounted=()
bind() {  # source, place inside, mount options
  mkdir -p "$target$2"
  mount "${@:3}" "$1" "$target$2"
  mounted=("$target$2" "${mounted[@]}")
}
cleanup() { for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done; }
trap cleanup EXIT
bind proc /proc -t proc
bind sysfs /sys -t sysfs
bind /dev /dev --bind
bind /dev/pts /dev/pts --bind
bind tmpfs /dev/shm -t tmpfs  # as on a booted system; private, so no stale JACK database comes in
if [ "${CCACHE:-0}" = 1 ]; then
  mkdir -p "$target.ccache"
  bind "$target.ccache" /root/.cache/ccache --bind
fi

rm -rf "$target$clone"
mkdir -p "$target/work"
git clone -q --branch "$branch" "$here" "$target$clone"
echo "$(date -u +%FT%TZ) branch $branch at $(git -C "$target$clone" rev-parse --short HEAD), jobs $jobs, test jobs $test_jobs" >> "$times"

inside() {  # name, command: runs the command in the clone, timed, logged
  local name="$1" start status load
  start=$(date +%s)
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  set +e
  # The host's time(1) counts the chroot's processes too: the CPU minutes a build really costs.
  /usr/bin/time -f "%e s elapsed, %U s user, %S s system" -o "$target/work/bare-$name.time" chroot "$target" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb ${CCACHE_ENV:-} bash -c "cd $clone && $2" > "$target/work/bare-$name.log" 2>&1
  status=$?
  set -e
  echo "$(date -u +%FT%TZ) $name: exit $status after $(( $(date +%s) - start )) s ($(cat "$target/work/bare-$name.time" 2>/dev/null | tail -n 1)); load before $load, after $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$times"
  return $status
}

CCACHE_ENV=""
if [ "${CCACHE:-0}" = 1 ]; then
  chroot "$target" bash -c "command -v ccache >/dev/null || (apt-get update -qq && apt-get install -y -qq --no-install-recommends ccache)" >/dev/null
  CCACHE_ENV="CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi

inside setup "./setup.sh && cmake -S . -B build -G Ninja"
case " $steps " in *" build "*) inside build "cmake --build build -j$jobs" ;; esac
case " $steps " in
  *" test "*) inside test "./setup.sh && ./run-tests.sh -j$test_jobs" || true
              tail -n 25 "$target/work/bare-test.log" ;;
esac
