#!/bin/sh
# Runs the random host against the built plug-in for as long as asked, a new
# seed per run, and prints every run, then the seeds, audio hours, blocks and
# the worst peak of the whole soak. Stops at the first failing seed.
#   scripts/soak.sh [WALL_SECONDS]   default 3600
set -eu
cd "$(dirname "$0")/.."
budget=${1:-3600}
scripts/setup.sh --tests
cmake -S . -B build -G Ninja -DKESTU_BUILD_TESTS=ON >/dev/null
cmake --build build --target random-host Kestu

log=$(mktemp)
trap 'rm -f "$log"' EXIT INT TERM
start=$(date +%s)
seed=$(( $(date +%s) % 1000000 * 1000 ))
status=0
while [ $(( $(date +%s) - start )) -lt "$budget" ]; do
    seed=$((seed + 1))
    if ! build/tests/stress/random-host build/Kestu.so --seed "$seed" --seconds 20000 | tee -a "$log"; then
        status=1
        break
    fi
done

awk -v wall=$(( $(date +%s) - start )) '
    /^seed / {
        runs++; seconds += $3; blocks += $6
        if ($10 + 0 > worst) { worst = $10 + 0; where = $0 }
    }
    END {
        printf "soak: %d seeds in %d s, %.2f audio hours, %d blocks, worst peak %g\n", runs, wall, seconds / 3600, blocks, worst
        if (where != "") print "worst run: " where
    }' "$log"
exit $status
