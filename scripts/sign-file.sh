#!/usr/bin/env bash
# Signs a program in place for QUPLIN: appends the program's name, then a
# detached CMS signature (DER) over the file's bytes and that name, then the
# 12-byte signature record and the marker "~Module signature appended~\n",
# the layout of signed Linux kernel modules.
#
# The name binds the signature to the program it is for: QUPLIN installs a
# file only when the signed bytes end with the name of the program it
# replaces (its ExeFile setting, e.g. KORVEN), so nothing the publisher signs
# for another program or purpose can be served in its place. It is appended
# as the name in UTF-8, its length as a 16-bit big-endian number and the
# marker "~Signed as program~\n"; a program ignores bytes after its end, and
# an updater that knows no names reads them as part of the signed file.
#
# The signer's certificate travels inside the signature so the updater can
# check its chain against its trust anchors; the signed signing time lets it
# refuse a release older than the one installed.
# SIGN_FILE_OPTIONS adds options to "openssl cms -sign" (tests make weak or
# timeless signatures with it).
#
# usage: sign-file.sh <certificate.pem> <key.pem> <file> <program> [intermediates.pem]
set -euo pipefail

if [ $# -lt 4 ] || [ $# -gt 5 ]; then
  echo "usage: $0 <certificate.pem> <key.pem> <file> <program> [intermediates.pem]" >&2
  exit 2
fi
cert=$1 key=$2 file=$3 program=$4 chain=${5:-}

marker='~Module signature appended~'
if [ "$(tail -c 28 "$file" | head -c 27)" = "$marker" ]; then
  echo "$file is signed already" >&2
  exit 1
fi
length=$(printf %s "$program" | LC_ALL=C wc -c)
if [ "$length" -eq 0 ] || [ "$length" -gt 65535 ]; then
  echo "the program's name must be 1 to 65535 bytes long" >&2
  exit 2
fi

# A 16- or 32-bit big-endian number as bytes.
be() {
  local n=$1 bytes=$2 out='' i
  for ((i = bytes - 1; i >= 0; i--)); do out+="\\x$(printf %02x $(((n >> (8 * i)) & 255)))"; done
  printf "$out"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  printf %s "$program"
  be "$length" 2
  printf '~Signed as program~\n'
} >"$tmp/name"
extra=()
[ -n "$chain" ] && extra=(-certfile "$chain")
# shellcheck disable=SC2206
extra+=(${SIGN_FILE_OPTIONS:-})
cat "$file" "$tmp/name" | openssl cms -sign -binary -nosmimecap -md sha256 \
  -signer "$cert" -inkey "$key" "${extra[@]}" -outform DER -out "$tmp/signature"

size=$(stat -c %s "$tmp/signature")
{
  cat "$tmp/name" "$tmp/signature"
  # algo, hash, id type 2 (PKCS#7), signer and key-id lengths, 3 pad bytes,
  # then the signature's length as a 32-bit big-endian number.
  printf '\x00\x00\x02\x00\x00\x00\x00\x00'
  be "$size" 4
  printf '%s\n' "$marker"
} >>"$file"
