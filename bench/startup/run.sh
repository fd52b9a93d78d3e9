#!/usr/bin/env bash
# Whole-process start-up figures of KORVEN on the demo host, under Xvfb:
#   1. program start to the login window shown, against a Qt program that
#      shows one empty window (the baseline, same run);
#   2. OK pressed in the login window to the workbench shown.
# Usage: bash bench/startup/run.sh [rounds]   (needs xdotool, xvfb, the demo)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
rounds=${1:-10}
command -v xdotool >/dev/null || apt-get install -y -qq xdotool >/dev/null
cmake -S . -B build -G Ninja -DKORVEN_BUILD_BENCH=ON >/dev/null
cmake --build build --target KORVEN bench_baseline_window korven-demohost >/dev/null
[ -f demo/host/QAVRO_MASTERV8.sqlite ] || { mkdir -p demo/host; build/tools/demohost/korven-demohost demo/host >/dev/null; }
cp -n deploy/VEXU_ENFDEGER.SQL demo/ 2>/dev/null || true
printf '[KAYNAK]\r\nSunucu=sqlite:%s\r\nKullanici=sa\r\nFirma=001\r\nDonem=2024\r\nMASTER=QAVRO_MASTERV8\r\n' \
  "$root/demo/host" > build/bin/KORVEN.INI

xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  now() { date +%s%N; }
  wait_for() { while ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do sleep 0.005; done; }
  rounds=$1; root=$2
  base=0; login=0; open=0
  cd "$root/demo"
  for i in $(seq 1 "$rounds"); do
    t0=$(now); "$root/build/bench/startup/bench_baseline_window" & p=$!
    wait_for "BASELINE WINDOW"; t1=$(now); kill $p; wait $p 2>/dev/null || true
    base=$((base + t1 - t0))

    t0=$(now); "$root/build/bin/KORVEN" & p=$!
    wait_for "KORVEN v.1.14"; t1=$(now)
    login=$((login + t1 - t0))
    sleep 0.3
    xdotool search --name "KORVEN v.1.14" windowfocus --sync key Return
    t2=$(now); wait_for "QAVROSQL"; t3=$(now)
    open=$((open + t3 - t2))
    kill $p; wait $p 2>/dev/null || true
  done
  ms() { echo "scale=1; $1 / $rounds / 1000000" | bc; }
  echo "rounds: $rounds"
  echo "baseline window shown:      $(ms $base) ms"
  echo "KORVEN login window shown:  $(ms $login) ms  (ratio $(echo "scale=2; $login / $base" | bc))"
  echo "OK to workbench shown:      $(ms $open) ms  (ratio to baseline start $(echo "scale=2; $open / $base" | bc))"
' _ "$rounds" "$root"
