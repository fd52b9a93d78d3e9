#!/usr/bin/env bash
# Makes a root certificate and a code-signing certificate under it, for
# development builds and tests of QUPLIN. Release keys are never made here.
#
# usage: make-signing-keys.sh <folder> <publisher common name> [days]
#   writes <folder>/root.pem, root.key (unless there), signer.pem, signer.key
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 <folder> <publisher common name> [days]" >&2
  exit 2
fi
dir=$1 publisher=$2 days=${3:-3650}
mkdir -p "$dir"
cd "$dir"
umask 077
# A folder that holds a root already gets only a new signer under it.
if [ ! -f root.pem ] || [ ! -f root.key ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days "$days" \
    -subj "/CN=$publisher Root" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
fi
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=$publisher" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial -out signer.pem \
  -days "$days" -extfile signer.ext 2>/dev/null
rm -f signer.csr signer.ext root.srl
chmod 644 root.pem signer.pem
