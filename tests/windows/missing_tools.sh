#!/usr/bin/env bash
# missing_tools.sh TOOL...
# Stands in for a Windows test whose tools this machine lacks: a skip for a
# developer, a failure in CI, where every tool must be installed.
echo "Not installed: $* (Debian packages). Install them and configure again to run this test."
[[ ${CI:-} == true ]] && exit 1
exit 77
