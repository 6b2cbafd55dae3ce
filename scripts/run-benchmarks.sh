#!/usr/bin/env bash
# Runs every benchmark executable of a build tree, one after another.
set -euo pipefail
build=${1:-build/release}
status=0
[ -d "$build/benchmarks" ] || { echo "no benchmarks built in $build"; exit 0; }
while read -r exe; do
	echo "== $(basename "$exe")"
	"$exe" --benchmark_counters_tabular=true || status=1
done < <(find "$build/benchmarks" -type f -name '*_bench' -perm -u+x | sort)
exit $status
