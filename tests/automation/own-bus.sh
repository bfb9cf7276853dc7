#!/usr/bin/env bash
# Runs a command on a D-Bus session bus of its own, offscreen, with temporary data, settings and program
# folders: the automation tests neither need the user's bus nor touch the user's files.
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data/dbus-1/services" "$home/config" "$home/vortisan"
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" VORTISAN_HOME="$home/vortisan"
export QT_QPA_PLATFORM=offscreen
dbus-run-session -- "$@"
