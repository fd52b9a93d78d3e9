#!/usr/bin/env bash
# Signs a file in place for QUPLIN: appends a detached CMS signature (DER)
# over the file's bytes, then the 12-byte signature record and the marker
# "~Module signature appended~\n", the layout of signed Linux kernel modules.
# The signer's certificate travels inside the signature so the updater can
# check its chain against its trust anchors; the signed signing time lets it
# refuse a release older than the one installed.
# SIGN_FILE_OPTIONS adds options to "openssl cms -sign" (tests make weak or
# timeless signatures with it).
#
# usage: sign-file.sh <certificate.pem> <key.pem> <file> [intermediates.pem]
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 <certificate.pem> <key.pem> <file> [intermediates.pem]" >&2
  exit 2
fi
cert=$1 key=$2 file=$3 chain=${4:-}

marker='~Module signature appended~'
if [ "$(tail -c 28 "$file" | head -c 27)" = "$marker" ]; then
  echo "$file is signed already" >&2
  exit 1
fi

tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
extra=()
[ -n "$chain" ] && extra=(-certfile "$chain")
# shellcheck disable=SC2206
extra+=(${SIGN_FILE_OPTIONS:-})
openssl cms -sign -binary -nosmimecap -md sha256 \
  -in "$file" -signer "$cert" -inkey "$key" "${extra[@]}" -outform DER -out "$tmp"

size=$(stat -c %s "$tmp")
{
  cat "$tmp"
  # algo, hash, id type 2 (PKCS#7), signer and key-id lengths, 3 pad bytes,
  # then the signature's length as a 32-bit big-endian number.
  printf '\x00\x00\x02\x00\x00\x00\x00\x00'
  printf "\\x$(printf %02x $(((size >> 24) & 255)))\\x$(printf %02x $(((size >> 16) & 255)))"
  printf "\\x$(printf %02x $(((size >> 8) & 255)))\\x$(printf %02x $((size & 255)))"
  printf '%s\n' "$marker"
} >>"$file"
