#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR for SECONDS seconds each: first the
# regression inputs of fuzz/regressions/<target>/ (inputs that once crashed
# it), then fuzzing from the seed corpus fuzz/corpus/<target>/. New inputs go
# to a scratch corpus, never into the repository. Exits non-zero on the first
# crash, hang or leak; the crashing input is left in fuzz/crashes/<target>/.
#   bash fuzz/run_all.sh build/fuzz 30
set -euo pipefail
build=${1:?usage: run_all.sh BUILD_DIR SECONDS}
seconds=${2:?usage: run_all.sh BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
work=$(mktemp -d /tmp/fq-fuzz-run-XXXXXX)
trap 'rm -rf "$work"' EXIT

targets=()
for src in "$here"/*_fuzz.cpp; do
  targets+=("$(basename "$src" .cpp)")
done

status=0
for t in "${targets[@]}"; do
  bin=$(find "$build" -type f -name "$t" -perm -u+x | head -n 1)
  if [ -z "$bin" ]; then
    echo "run_all: $t is not built in $build" >&2
    exit 1
  fi
  mkdir -p "$work/$t" "$here/crashes/$t"
  if [ -d "$here/regressions/$t" ] && [ -n "$(ls -A "$here/regressions/$t")" ]; then
    echo "== $t: regression inputs"
    "$bin" -timeout=10 -rss_limit_mb=2048 "$here/regressions/$t"/* >"$work/$t.regress.log" 2>&1 || {
      tail -n 40 "$work/$t.regress.log" >&2
      echo "run_all: $t fails on a regression input" >&2
      exit 1
    }
  fi
  echo "== $t: fuzzing for ${seconds}s"
  corpus=()
  [ -d "$here/corpus/$t" ] && corpus+=("$here/corpus/$t")
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
       -artifact_prefix="$here/crashes/$t/" -print_final_stats=1 \
       "$work/$t" "${corpus[@]}" >"$work/$t.log" 2>&1; then
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$work/$t.log" | tail -n 2 || true
  else
    tail -n 60 "$work/$t.log" >&2
    echo "run_all: $t crashed; the input is in fuzz/crashes/$t/" >&2
    status=1
    break
  fi
  rmdir "$here/crashes/$t" 2>/dev/null || true
done
rmdir "$here/crashes" 2>/dev/null || true
exit $status
