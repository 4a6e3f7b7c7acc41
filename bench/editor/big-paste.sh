#!/usr/bin/env bash
# A 50 MB paste into Dunmar's editor from another program's clipboard, on a private X server (see
# PasteBench.cpp for what is measured).
#   usage: bench/editor/big-paste.sh <build folder> [megabytes, default 50]
set -euo pipefail
build=$(realpath "${1:?usage: big-paste.sh <build folder> [megabytes]}")
bench="$build/bench/editor/paste_bench"
[ -x "$bench" ] || { echo "big-paste: $bench is missing (build the target paste_bench)" >&2; exit 1; }
source "$(dirname "$0")/../lib/x11-session.sh"
x11_session_start
"${x11_env[@]}" "$bench" "${2:-50}"
