#!/usr/bin/env bash
# Runs the X present tests ($1, a gtest binary) on a private Xvfb; with no-shm as
# $2, on one without MIT-SHM, as a remote display is, where frames go through Qt.
if [ "${2:-}" = no-shm ]; then
  E2E_XVFB_OPTIONS="-extension MIT-SHM"
  export DOTCLOCK_TEST_NO_SHM=1
fi
source "$(dirname "$0")/lib.sh"
start_xvfb
QT_QPA_PLATFORM=xcb "$1"
