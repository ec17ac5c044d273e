#!/usr/bin/env bash
# Run by run-demo.sh inside Xvfb: starts the program, lets it draw for five seconds, saves a
# picture of its window (the whole screen if the window cannot be found) and ends it.
#
#   headless-shot.sh PROGRAM PICTURE
set -uo pipefail
program=$1 picture=$2
setsid "$program" </dev/null &
pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Varonel$' 2>/dev/null | head -n 1)
sleep 5
import -window "${window:-root}" "$picture" || true
kill -KILL -- -"$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
