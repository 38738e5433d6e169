#!/usr/bin/env bash
# wine_prefix.sh WINE WINESERVER
# Makes the tests' own Wine prefix ($WINEPREFIX, in the build tree) once:
# the first start takes many seconds, later runs find it ready. A prefix that
# a run left half made (no mark) is made anew.
set -euo pipefail
wine=$1 wineserver=$2
ready_mark=$WINEPREFIX/.ready

[[ -e $ready_mark ]] && exit 0
rm -rf "$WINEPREFIX"
setsid -w timeout -k 5 240 "$wine" wineboot --init </dev/null
# The prefix's registry is on disk only once its server has ended.
timeout -k 5 60 "$wineserver" -w
touch "$ready_mark"
