#!/usr/bin/env bash
# tmux_picture.sh WINE TMUX PROGRAM.exe POSIX_PROGRAM WORK_DIR LIMIT [PANE_COLORS COLOR_DATA]
# Runs the Windows program under Wine in a tmux pane, which gives Wine's
# console a real terminal: the whole picture must appear (the same text as the
# POSIX build's), the program must then wait for a key, and a key must end it
# with exit code 0. Given PANE_COLORS and COLOR_DATA, the colour of every cell
# of the pane must also be the attribute the data file gives it.
#
# The tmux server is the test's own (its socket in WORK_DIR, no configuration
# read), and it is ended on every way out. LIMIT (seconds) bounds the wait for
# the picture.
set -uo pipefail
wine=$1 tmux=$2 program=$3 posix_program=$4 work=$5 limit=$6
pane_colors=${7:-} color_data=${8:-}
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

fail() {
  echo "$program: $*"
  exit 1
}

# The socket's path is relative to the work folder, as a full path can be
# longer than a socket's path may be.
tmux() { "$tmux" -S tmux.socket -f /dev/null "$@"; }
trap 'tmux kill-server 2>/dev/null; rm -f tmux.socket' EXIT
trap 'exit 1' HUP INT TERM

setsid -w timeout -k 5 60 "$posix_program" </dev/null 2>/dev/null | tr -d '\r' >expected.txt
columns=$(awk '{ if (length > n) n = length } END { print n }' expected.txt)
rows=$(wc -l <expected.txt)
((rows > 0)) || fail "$posix_program wrote no picture"

# Wine cannot resize the console, so the pane already has the size the
# program asks for (one column and one line more than the picture), plus a
# line for Wine's command processor, which says on the first line that it
# does not know the mode command.
status=$PWD/exit_code
tmux new-session -d -x $((columns + 1)) -y $((rows + 2)) \
  -e WINEPREFIX="$WINEPREFIX" -e WINEDEBUG=-all \
  /bin/sh -c '"$0" "$1"; echo $? >"$2.new"; mv "$2.new" "$2"' "$wine" "$program" "$status" ||
  fail "tmux did not start"

wine_line="^Can't recognize 'mode con "
capture() { tmux capture-pane -p -S - -E - "$@"; }
picture_text() {
  capture | sed -e "1{/$wine_line/d}" -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

deadline=$((SECONDS + limit))
until picture_text >screen.txt && cmp -s screen.txt expected.txt; do
  [[ -e $status ]] && fail "ended with $(<"$status") before its picture was whole"
  ((SECONDS < deadline)) || {
    diff expected.txt screen.txt | head -n 20
    fail "the picture was not whole after $limit s"
  }
  sleep 1
done

if [[ -n $color_data ]]; then
  first_row=1
  [[ $(capture | sed -n 1p) =~ $wine_line ]] && first_row=2
  capture -e | "$pane_colors" | sed -n "$first_row,$((first_row + rows - 1))p" >colors.txt
  cmp colors.txt "$color_data" || fail "the colours of the pane differ from $color_data"
fi

sleep 1
[[ -e $status ]] && fail "did not wait for a key: ended with $(<"$status")"
tmux send-keys x
for _ in {1..150}; do
  [[ -e $status ]] && break
  sleep 0.2
done
[[ -e $status ]] || fail "a key did not end it within 30 s"
(($(<"$status") == 0)) || fail "a key ended it with exit code $(<"$status")"
