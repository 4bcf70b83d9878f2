#!/usr/bin/env bash
# The whole program against Lua 5.4's interpreter on the same counting loop:
# `ombtool run` of an execute request beside `lua5.4 -e`, each run RUNS times
# in turn; prints every time, the medians and the ratio of the medians.
# Usage: bench/compare-lua.sh [BUILD_DIR] [RUNS] [COUNT]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
count=${3:-200000000}
ombtool="$build/bin/ombtool"
[ -x "$ombtool" ] || { echo "compare-lua.sh: no $ombtool (build it first)" >&2; exit 2; }
command -v lua5.4 >/dev/null || { echo "compare-lua.sh: lua5.4 is missing (scripts/install-deps)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'execute\nsetv va00 0 reps %d addv va00 1 repe outv va00' "$count" >"$work/request.txt"
lua="local a=0 for i=1,$count do a=a+1 end print(a)"

# Seconds of wall time of the command; its output must be the count.
seconds() {
    local start end out
    start=$(date +%s.%N)
    out=$("$@" 2>/dev/null)
    end=$(date +%s.%N)
    [ "$(printf '%s' "$out" | tr -d '\n')" = "$count" ] || { echo "compare-lua.sh: $1 printed '$out'" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Headless. The loop runs past a million instructions, so the frozen-script
# question comes up once: Ignore lets it run to its end without asking again.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy OMB_DIALOG_ANSWERS=ignore
: >"$work/skiv" ; : >"$work/lua"
for ((i = 0; i < runs; ++i)); do
    seconds "$ombtool" run "$work/request.txt" >>"$work/skiv"
    seconds lua5.4 -e "$lua" >>"$work/lua"
done
skiv=$(median <"$work/skiv")
luam=$(median <"$work/lua")
echo "ombtool run: $(tr '\n' ' ' <"$work/skiv")"
echo "lua5.4:      $(tr '\n' ' ' <"$work/lua")"
awk -v n="$count" -v s="$skiv" -v l="$luam" \
    'BEGIN { printf "loop of %d: ombtool run %.3f s, lua5.4 %.3f s, ratio of medians %.2f\n", n, s, l, s / l }'
