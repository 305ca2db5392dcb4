#!/usr/bin/env bash
# Builds fairquill and starts it on the demo league in a scratch folder
# (scratch/ of this checkout, or $FAIRQUILL_SCRATCH). A scratch folder that
# still holds only the demo is reset to it; one that holds changes (a team
# added, a week scored, print jobs) is kept and the program starts on it as
# it is: FAIRQUILL_RESET=1 resets it all the same.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash .ci/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
scratch=${FAIRQUILL_SCRATCH:-$root/scratch}
rc=0
bash data/demo/setup.sh "$root/build/default" "$scratch" || rc=$?
if [ "$rc" -ne 0 ] && [ "$rc" -ne 3 ]; then
  exit "$rc"
fi
cd "$scratch"
exec "$root/build/default/shell/fairquill"
