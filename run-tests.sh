#!/usr/bin/env bash
# Runs every test under a virtual X display (the GUI tests need one).
set -euo pipefail
cd "$(dirname "$0")"
[ -d build ] || { cmake -S . -B build -G Ninja && cmake --build build -j"$(nproc)"; }
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure --timeout 300 -j"$(nproc)" "$@"
