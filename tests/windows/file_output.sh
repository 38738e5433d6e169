#!/usr/bin/env bash
# file_output.sh WINE PROGRAM.exe POSIX_PROGRAM EXPECTED_BYTES WORK_DIR
# With standard output to a file, the Windows program under Wine writes the
# very bytes the POSIX build writes (both in text mode, CR LF line ends), and
# both end with exit code 0. Without a console _getch returns at once, so
# neither waits; each still runs in a session of its own, with no terminal to
# fall back on, and under a timeout.
set -uo pipefail
wine=$1 program=$2 posix_program=$3 expected_bytes=$4 work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
status=0

setsid -w timeout -k 5 120 "$wine" "$program" </dev/null >"$work/windows.out" 2>"$work/windows.err"
rc=$?
if ((rc != 0)); then
  echo "$program under Wine ended with $rc; its standard error:"
  cat "$work/windows.err"
  status=1
fi

setsid -w timeout -k 5 60 "$posix_program" </dev/null >"$work/posix.out" 2>"$work/posix.err"
rc=$?
if ((rc != 0)); then
  echo "$posix_program ended with $rc; its standard error:"
  cat "$work/posix.err"
  status=1
fi

bytes=$(stat -c %s "$work/posix.out")
if ((bytes != expected_bytes)); then
  echo "$posix_program wrote $bytes bytes, expected $expected_bytes"
  status=1
fi
cmp "$work/windows.out" "$work/posix.out" || status=1
exit $status
