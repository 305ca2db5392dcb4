#!/bin/sh
# Makes FOLDER a data folder holding the demo league of the 1991 season,
# at week 4, with the installed fairquill-data:
#   sh /usr/share/fairquill/demo/setup.sh FOLDER
set -eu
if [ $# -ne 1 ]; then
  echo "usage: $0 FOLDER" >&2
  exit 2
fi
demo=$(cd "$(dirname "$0")" && pwd)
if [ -e "$1" ] && [ -n "$(ls -A "$1")" ]; then
  echo "setup.sh: $1 is not empty; choose a new folder" >&2
  exit 1
fi
mkdir -p -- "$1"
cd -- "$1"
fairquill-data init
for kind in tournaments golfers league owners rosters results; do
  fairquill-data import "$kind" "$demo/$kind.csv"
done
for f in "$demo"/*.dat; do
  [ -e "$f" ] && cp -- "$f" .
done
# curwk.dat: week 4 of 1991, int16 week then int16 year, little-endian.
printf '\004\000\307\007' >curwk.dat
echo "demo league ready in $(pwd) (week 4 of 1991); start fairquill there"
