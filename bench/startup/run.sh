#!/usr/bin/env bash
# Whole-process start-up figures of KORVEN on the demo host, under Xvfb, as
# min / median / max over rounds:
#   - program start to the login window shown, against a Qt program that
#     shows one empty window (the baseline, same rounds);
#   - OK pressed to the workbench shown, on a fresh host (the first login
#     creates and fills the index table) and on the same host again.
# Each round starts from a fresh copy of the demo host.
# Usage: bash bench/startup/run.sh [rounds]   (scripts/setup.sh installs what it needs)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
rounds=${1:-10}
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DKORVEN_BUILD_BENCH=ON >/dev/null
cmake --build build --target KORVEN bench_baseline_window korven-demohost >/dev/null
work=$root/build/bench-startup
rm -rf "$work" && mkdir -p "$work/pristine" "$work/cwd"
build/tools/demohost/korven-demohost "$work/pristine" >/dev/null
cp deploy/VEXU_ENFDEGER.SQL "$work/cwd/"
printf '[KAYNAK]\r\nSunucu=sqlite:%s\r\nKullanici=sa\r\nFirma=001\r\nDonem=2024\r\nMASTER=QAVRO_MASTERV8\r\n' \
  "$work/host" > build/bin/KORVEN.INI

xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  set -euo pipefail
  now() { date +%s%N; }
  # Waits for a window of that name; gives up, naming what is on the screen, after 30 s.
  wait_for() {
    local deadline=$(( $(date +%s) + 30 ))
    while ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
      if [ "$(date +%s)" -ge "$deadline" ]; then
        echo "no window \"$1\" after 30 s; shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr "\n" "|")" >&2
        exit 1
      fi
      sleep 0.005
    done
  }
  rounds=$1; root=$2; work=$3
  cd "$work/cwd"
  : > base; : > login; : > first; : > later
  # One KORVEN start: login window time into $1, OK-to-workbench time into $2.
  korven() {
    local t0 t1 t2 t3 p
    t0=$(now); "$root/build/bin/KORVEN" & p=$!
    wait_for "KORVEN v.1.14"; t1=$(now)
    sleep 0.3
    xdotool search --name "KORVEN v.1.14" windowfocus --sync key Return
    t2=$(now); wait_for "QAVROSQL"; t3=$(now)
    kill $p; wait $p 2>/dev/null || true
    echo $((t1 - t0)) >> "$1"; echo $((t3 - t2)) >> "$2"
  }
  for i in $(seq 1 "$rounds"); do
    t0=$(now); "$root/build/bench/startup/bench_baseline_window" & p=$!
    wait_for "BASELINE WINDOW"; t1=$(now); kill $p; wait $p 2>/dev/null || true
    echo $((t1 - t0)) >> base
    rm -rf "$work/host"; cp -r "$work/pristine" "$work/host"
    # On disk before the login, as a host is: else the first login'"'"'s own flush
    # would also write out the 2 MB just copied.
    sync
    korven login first
    korven login later
  done
  # min / median / max in ms of a file of nanoseconds
  stats() { sort -n "$1" | awk "{v[NR]=\$1/1e6} END {m = NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2;
                                  printf \"%7.1f / %7.1f / %7.1f ms\", v[1], m, v[NR]}"; }
  median() { sort -n "$1" | awk "{v[NR]=\$1} END {printf \"%.0f\\n\", NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}"; }
  echo "rounds: $rounds (min / median / max)"
  echo "baseline window shown:          $(stats base)"
  echo "KORVEN login window shown:      $(stats login)  median ratio to baseline $(echo "scale=2; $(median login) / $(median base)" | bc)"
  echo "first login on a fresh host:    $(stats first)"
  echo "later login:                    $(stats later)"
  echo "first login / later login:      $(echo "scale=2; $(median first) / $(median later)" | bc) (medians)"
' _ "$rounds" "$root" "$work"
