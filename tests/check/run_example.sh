#!/bin/sh
# run_example.sh PFGEN CHECKER EXAMPLE_DIR WORK_DIR [nobinder]: pfgen on a
# copy of the example (without its binder file when asked), then the checker
# on its two output files.
set -e
pfgen=$1 checker=$2 example=$3 work=$4 mode=$5
rm -rf "$work" && mkdir -p "$work" && cp "$example"/* "$work"/
cd "$work"
binder=QEN_binder_pfg.nas
if [ "$mode" = nobinder ]; then
  rm "$binder"
  binder=
fi
if ! "$pfgen" > pfgen.out; then
  tail -20 pfgen.out
  echo "pfgen failed"
  exit 1
fi
# Every design of these parts holds together and passes the file's tests:
# one dropped is a shape whose formulas and chain disagree.
if grep 'dropped' pfgen.out; then
  echo "pfgen dropped designs"
  exit 1
fi
if [ -z "$binder" ] && ! grep -q '^No binder exists $' pfgen.out; then
  echo "pfgen did not run without binder"
  exit 1
fi
"$checker" QEN_profile_pfg.txt testlin.lin QEN_punch_pfg.nas $binder
