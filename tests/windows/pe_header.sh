#!/usr/bin/env bash
# pe_header.sh OBJDUMP PROGRAM.exe
# The .exe must start on a bare Windows machine: it may import system DLLs
# only, none of the compiler's runtime DLLs. And its main thread must get the
# 2 MiB stack reserve that the colour picture's grids live in.
set -euo pipefail
objdump=$1 program=$2

headers=$(timeout 60 "$objdump" -p "$program")
status=0

stack=$(awk '$1 == "SizeOfStackReserve" { print $2 }' <<<"$headers")
if [[ -z $stack ]] || ((16#$stack != 0x200000)); then
  echo "$program: SizeOfStackReserve is '${stack}', expected 0x200000"
  status=1
fi

dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
if [[ -z $dlls ]]; then
  echo "$program: no imported DLLs found in the headers"
  status=1
fi
for dll in $dlls; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*) ;;
    *) echo "$program imports $dll, which is not part of Windows"; status=1 ;;
  esac
done
exit $status
