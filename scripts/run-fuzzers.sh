#!/usr/bin/env bash
# Runs each libFuzzer target of a build tree for a bounded time over a copy of
# its stored corpus (new inputs go to the copy, not into the repository).
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-30}
status=0
while read -r exe corpus; do
	[ -z "${exe:-}" ] && continue
	name=$(basename "$exe")
	work="$build/fuzz-work/$name"
	mkdir -p "$work"
	if [ -d "$corpus" ]; then
		cp -n "$corpus"/* "$work"/ 2>/dev/null || true
	fi
	echo "== $name (${seconds}s)"
	"$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work" || status=1
done <"$build/fuzz/targets.txt"
exit $status
