#!/usr/bin/env bash
# Sets up a scratch folder with the demo league of the 1991 season:
#   data/demo/setup.sh BUILD_DIR SCRATCH_DIR
# BUILD_DIR is a build tree holding tools/fairquill-data. SCRATCH_DIR is made
# afresh when it does not exist, or when this script made it (it holds the
# marker file below) and it still holds only what the script put there.
# A scratch folder with anything else in it (a team added, a week scored,
# print jobs) is kept as it is: the script says so and exits with 3, and
# FAIRQUILL_RESET=1 resets it all the same. A folder the script did not make
# is never touched.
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

# The files of the folder and their sums, one line each, sorted; the marker
# holds this list as the script left the folder.
listing() {
  (cd "$1" && find . -path "./$marker" -prune -o \( -type f -o -type l -o -type p \) -print0 |
     LC_ALL=C sort -z | xargs -0r sha256sum --)
}

if [ -e "$scratch" ] || [ -L "$scratch" ]; then
  if [ ! -d "$scratch" ] || [ -L "$scratch" ] || [ ! -f "$scratch/$marker" ]; then
    echo "setup.sh: $scratch exists and was not made by this script; leaving it alone" >&2
    exit 1
  fi
  if [ "${FAIRQUILL_RESET:-}" != 1 ] &&
     [ "$(listing "$scratch")" != "$(sed 1d "$scratch/$marker")" ]; then
    echo "setup.sh: $scratch holds changes made since the demo was set up; keeping it as it is" >&2
    echo "setup.sh: to start the demo afresh, run again with FAIRQUILL_RESET=1 in the environment (or remove $scratch)" >&2
    exit 3
  fi
  echo "setup.sh: resetting $scratch to the demo league"
  rm -rf -- "$scratch"
fi
mkdir -p -- "$scratch"

cd "$scratch"
"$tool" init
for kind in tournaments golfers league owners rosters results; do
  "$tool" import "$kind" "$demo/$kind.csv"
done
# The printers Select Printer offers.
cp -- "$demo/prlist.dat" prlist.dat
# curwk.dat: week 4 of 1991, int16 week then int16 year, little-endian.
printf '\004\000\307\007' >curwk.dat
# The marker: what the folder holds now, so that a later run can tell the
# secretary's own changes from the script's files.
{
  echo "demo scratch folder made by data/demo/setup.sh; it resets this folder when run again, unless it changed"
  listing .
} >"$marker"
echo "demo league ready in $scratch (week 4 of 1991)"
