#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, on a bare Debian 12 as well:
# packages are installed without their recommendations, so whatever the program or a test needs is named
# here even where a desktop would bring it. --fuzz-bench adds the fuzz build's and the benchmarks' own
# tools (setup.d/extra/fuzz-bench.list).
set -euo pipefail
extras=()
for arg in "$@"; do
  case "$arg" in
    --fuzz-bench) extras+=("$(dirname "$0")/setup.d/extra/fuzz-bench.list") ;;
    *) echo "usage: $0 [--fuzz-bench]" >&2; exit 2 ;;
  esac
done
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
PKGS=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  unicode-data uuid-dev
  libtinyxml-dev nlohmann-json3-dev
  libmp3lame-dev lame libmpg123-dev
  ffmpeg libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libfftw3-dev libgif-dev libyuv-dev
  libwxgtk3.2-dev xvfb xauth
  librsvg2-common  # GTK's own SVG icons (a Recommends of GTK, so missing on a bare system)
  libglib2.0-dev
  locales python3
  libblkid-dev libudev-dev
  portaudio19-dev
  libjpeg62-turbo-dev libmng-dev zlib1g-dev
)
# Each area may list further packages in setup.d/<area>.list, one name per line.
for list in "$(dirname "$0")"/setup.d/*.list ${extras[@]+"${extras[@]}"}; do
  [ -f "$list" ] || continue
  while read -r p _; do
    case "$p" in ""|\#*) ;; *) PKGS+=("$p") ;; esac
  done < "$list"
done
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Number writers are tested under a German locale as well, and measurement units under an American one.
for wanted in de_DE en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^${wanted}\.utf-\?8$"; then
    $SUDO sed -i "s/^# *${wanted}.UTF-8 UTF-8/${wanted}.UTF-8 UTF-8/" /etc/locale.gen
    grep -q "^${wanted}.UTF-8 UTF-8" /etc/locale.gen || echo "${wanted}.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  fi
done
