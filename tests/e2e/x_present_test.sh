#!/usr/bin/env bash
# Runs the X present tests ($1, a gtest binary) on a private Xvfb.
source "$(dirname "$0")/lib.sh"
start_xvfb
QT_QPA_PLATFORM=xcb "$1"
