#!/bin/sh
# Runs a test program in a D-Bus session of its own with an unlocked keyring in a temporary folder.
# Without the tools the program runs as it is and skips what needs the keyring.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data"
mkdir -p "$XDG_DATA_HOME"
if command -v dbus-run-session >/dev/null 2>&1 && command -v gnome-keyring-daemon >/dev/null 2>&1; then
    dbus-run-session -- sh -c 'printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' sh "$@"
else
    "$@"
fi
