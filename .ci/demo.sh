#!/usr/bin/env bash
# Builds fairquill and starts it on the demo league in a scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash .ci/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
scratch=${FAIRQUILL_SCRATCH:-$root/scratch}
bash data/demo/setup.sh "$root/build/default" "$scratch"
cd "$scratch"
exec "$root/build/default/shell/fairquill"
