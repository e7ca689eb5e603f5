#!/bin/sh
# run_example.sh PFGEN CHECKER EXAMPLE_DIR WORK_DIR: pfgen on a copy of the
# example, then the checker on its two output files.
set -e
pfgen=$1 checker=$2 example=$3 work=$4
rm -rf "$work" && mkdir -p "$work" && cp "$example"/* "$work"/
cd "$work"
if ! "$pfgen" > pfgen.out; then
  tail -20 pfgen.out
  echo "pfgen failed"
  exit 1
fi
"$checker" QEN_profile_pfg.txt testlin.lin QEN_punch_pfg.nas QEN_binder_pfg.nas
