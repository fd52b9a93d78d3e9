#!/bin/sh
# The long version of the posting kill test: KILLS (default 100) killed
# posting processes per mode, each followed by a run to its end.
# Usage: bench/ledger/posting_kills.sh [build folder] (default: build)
set -e
build=${1:-build}
KORVEN_POSTING_KILLS=${KILLS:-100} QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=Europe/Istanbul \
    "$build/tests/app/test_posting_kill" 2>&1 | grep -E 'QINFO|FAIL|Totals'
