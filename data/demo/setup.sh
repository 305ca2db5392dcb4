#!/usr/bin/env bash
# Sets up a scratch folder with the demo league of the 1991 season:
#   data/demo/setup.sh BUILD_DIR SCRATCH_DIR
# BUILD_DIR is a build tree holding tools/fairquill-data. SCRATCH_DIR is made
# afresh; an old one is removed only when this script made it (it holds the
# marker file below), never any other folder.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SCRATCH_DIR" >&2
  exit 2
fi
demo=$(cd "$(dirname "$0")" && pwd)
tool=$(cd "$1" && pwd)/tools/fairquill-data
scratch=$2
marker=.fairquill-demo-scratch

if [ ! -x "$tool" ]; then
  echo "setup.sh: $tool not found; build fairquill-data first" >&2
  exit 1
fi
if [ -e "$scratch" ] || [ -L "$scratch" ]; then
  if [ -d "$scratch" ] && [ ! -L "$scratch" ] && [ -f "$scratch/$marker" ]; then
    rm -rf -- "$scratch"
  else
    echo "setup.sh: $scratch exists and was not made by this script; leaving it alone" >&2
    exit 1
  fi
fi
mkdir -p -- "$scratch"
echo "demo scratch folder made by data/demo/setup.sh; it removes this folder when run again" \
  >"$scratch/$marker"

cd "$scratch"
"$tool" init
for kind in tournaments golfers league owners rosters results; do
  "$tool" import "$kind" "$demo/$kind.csv"
done
# The printers Select Printer offers.
cp -- "$demo/prlist.dat" prlist.dat
# curwk.dat: week 4 of 1991, int16 week then int16 year, little-endian.
printf '\004\000\307\007' >curwk.dat
echo "demo league ready in $scratch (week 4 of 1991)"
