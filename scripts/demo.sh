#!/usr/bin/env bash
# Installs, builds, lays out the embedded demo host and runs KORVEN on it.
# The demo works in ./demo: the host databases in ./demo/host, the program's
# current directory (index script, report templates, grid files, log) in ./demo.
# Without a display the program runs under Xvfb and a screenshot of the login
# window is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh
build=${BUILD_DIR:-build}
demo="$root/demo"
mkdir -p "$demo/host"
if [ ! -f "$demo/host/QAVRO_MASTERV8.sqlite" ]; then
  "$build/tools/demohost/korven-demohost" "$demo/host"
fi
# A year of adjustment rows for company 001, period 2024; kept once the user works on it.
if [ ! -f "$demo/001_2024.vexu" ]; then
  "$build/tools/demohost/korven-demohost" --grid "$demo/001_2024.vexu" deploy/VEXU_ENFDEGER.SQL
fi
for f in deploy/VEXU_ENFDEGER.SQL deploy/FISFORM.fr3 deploy/BILANCO.fr3; do
  [ -f "$f" ] && [ ! -f "$demo/$(basename "$f")" ] && cp "$f" "$demo/"
done
exe="$root/$build/bin/KORVEN"
ini="$root/$build/bin/KORVEN.INI"
if [ ! -f "$ini" ] || ! grep -q "^Sunucu=sqlite:$demo/host" "$ini"; then
  # The settings file is in the Turkish code page. YILTUFE: the base index is
  # that of the voucher month (December 2024), as the demo grid file's rows.
  printf '[KAYNAK]\r\nSunucu=sqlite:%s\r\nKullanici=sa\r\nFirma=001\r\nDonem=2024\r\nUnvan=%s\r\nMASTER=QAVRO_MASTERV8\r\nYILTUFE=1\r\n' \
    "$demo/host" "ANADOLU TEKSTİL SANAYİ VE TİCARET A.Ş." | iconv -f UTF-8 -t CP1254 > "$ini"
fi
cd "$demo"
if [ -n "${DISPLAY:-}" ]; then
  exec "$exe"
fi
shot="$demo/login-window.png"
echo "No display: running KORVEN under Xvfb."
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  "$1" & pid=$!
  for i in $(seq 1 50); do
    sleep 0.2
    xwininfo -root -tree 2>/dev/null | grep -q "KORVEN v.1.14" && break
  done
  sleep 1
  id=$(xwininfo -name "KORVEN v.1.14" 2>/dev/null | awk "/Window id:/ {print \$4}")
  import -window "${id:-root}" "$2"
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
' _ "$exe" "$shot"
echo "Screenshot of the login window: $shot"
