#!/usr/bin/env bash
# Times the README's test command as a small CI machine runs it: a clean clone of the given
# revision (default HEAD), restricted to two cores, with ccache off. Prints the wall time of
# configure, build and tests, the ten slowest build steps and the test totals.
#
#   scripts/ci-timing.sh [revision] [cpu list, default 0,1]
#
# VELMORA_TIMING_DIR chooses where the clone goes (default a new folder under /tmp); it is
# left in place so that its logs can be read afterwards.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
REV="${1:-HEAD}"
CPUS="${2:-0,1}"
NCPU=$(( $(tr -cd ',' <<<"$CPUS" | wc -c) + 1 ))
[[ "$CPUS" == *-* ]] && NCPU=$(( ${CPUS#*-} - ${CPUS%-*} + 1 ))
WORK="${VELMORA_TIMING_DIR:-$(mktemp -d /tmp/velmora-timing.XXXXXX)}"
mkdir -p "$WORK"
SRC="$WORK/src"
rm -rf "$SRC"
git clone -q "$ROOT" "$SRC"
git -C "$SRC" checkout -q "$REV"

export CCACHE_DISABLE=1
export VELMORA_JOBS="$NCPU"
export VELMORA_TEST_PGPORT="${VELMORA_TEST_PGPORT:-55491}"
RUN=(taskset -c "$CPUS")
now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }

cd "$SRC"
t0=$(now)
"${RUN[@]}" scripts/install-deps.sh
t1=$(now)
# The same configure step the build script makes, so that its time is counted apart.
GEN=(); command -v ninja >/dev/null && GEN=(-G Ninja)
"${RUN[@]}" cmake -S "$SRC" -B "$SRC/build" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release >"$WORK/configure.log"
t2=$(now)
"${RUN[@]}" scripts/build.sh >"$WORK/build.log" 2>&1
t3=$(now)
set +e
"${RUN[@]}" scripts/run-tests.sh >"$WORK/tests.log" 2>&1
rc=$?
set -e
t4=$(now)

echo "revision:  $(git -C "$SRC" rev-parse --short HEAD)   cpus: $CPUS ($NCPU)   ccache: off"
echo "install:   $(secs "$t0" "$t1") s"
echo "configure: $(secs "$t1" "$t2") s"
echo "build:     $(secs "$t2" "$t3") s"
echo "tests:     $(secs "$t3" "$t4") s   (exit $rc)"
echo "total:     $(secs "$t0" "$t4") s"
echo
set +o pipefail
echo "ten slowest build steps (s, output):"
awk -F'\t' 'NR > 1 && !seen[$1 FS $2 FS $5]++ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$SRC/build/.ninja_log" |
  sort -rn | head -10
echo
echo "build steps: $(awk -F'\t' 'NR > 1 && !seen[$1 FS $2 FS $5]++' "$SRC/build/.ninja_log" | wc -l)"
grep -E "tests passed|tests failed" "$WORK/tests.log" || true
# QTest's totals: the test functions and the functions times their data rows of every program.
functions=0; cases=0
for t in $(cd "$SRC/build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p'); do
  exe="$SRC/build/tests/${t//\//_}"
  functions=$((functions + $(QT_QPA_PLATFORM=offscreen timeout 30 "$exe" -functions 2>/dev/null | wc -l)))
  cases=$((cases + $(QT_QPA_PLATFORM=offscreen timeout 30 "$exe" -datatags 2>/dev/null | wc -l)))
done
echo "QTest: $functions test functions, $cases cases (functions times data rows)"
echo "logs in $WORK"
exit $rc
