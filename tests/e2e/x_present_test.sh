#!/usr/bin/env bash
# Runs the X present tests ($1, a gtest binary) on a private Xvfb; with no-shm as
# $2, on one without MIT-SHM, as a remote display is, where frames go through Qt.
# With no-present, as on a server without Present (Xvfb cannot leave it out: the
# clock is told not to use it), where frames are copied as they come.
if [ "${2:-}" = no-shm ]; then
  E2E_XVFB_OPTIONS="-extension MIT-SHM"
  export DOTCLOCK_TEST_NO_SHM=1
elif [ "${2:-}" = no-present ]; then
  export DOTCLOCK_NO_PRESENT=1 DOTCLOCK_TEST_NO_PRESENT=1
fi
source "$(dirname "$0")/lib.sh"
start_xvfb
QT_QPA_PLATFORM=xcb "$1"
