#!/bin/sh
# run_generated.sh MESHGEN PFGEN CHECKER WORK_DIR [MESHGEN OPTIONS...]: the
# example generator's part, binder and configuration, then run_example.sh on
# them.
set -e
meshgen=$1 pfgen=$2 checker=$3 work=$4
shift 4
rm -rf "$work.in" && mkdir -p "$work.in"
"$meshgen" --out "$work.in" "$@" > /dev/null
exec sh "$(dirname "$0")/run_example.sh" "$pfgen" "$checker" "$work.in" "$work"
