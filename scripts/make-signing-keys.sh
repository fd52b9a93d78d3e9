#!/usr/bin/env bash
# Makes a root certificate and a code-signing certificate under it, for
# development builds and tests of QUPLIN. Release keys are never made here.
#
# usage: make-signing-keys.sh <folder> <organisation> <common name> [days]
#   writes <folder>/root.pem, root.key (unless there), signer.pem, signer.key
#   The signer's subject is O=<organisation>, CN=<common name>.
#   SIGNER_KEY_USAGE and SIGNER_CERT_DIGEST (default digitalSignature, sha256)
#   make the weaker signers the updater must refuse; SIGNER_CA=1 makes the
#   signer an authority itself. INTERMEDIATE_EKU puts an intermediate
#   authority between root and signer, with that extended key usage ("none":
#   without one), and writes it to <folder>/chain.pem for sign-file.sh.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 <folder> <organisation> <common name> [days]" >&2
  exit 2
fi
dir=$1 organisation=$2 publisher=$3 days=${4:-3650}
usage=${SIGNER_KEY_USAGE:-digitalSignature}
digest=${SIGNER_CERT_DIGEST:-sha256}
mkdir -p "$dir"
cd "$dir"
umask 077
# A folder that holds a root already gets only a new signer under it.
if [ ! -f root.pem ] || [ ! -f root.key ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days "$days" \
    -subj "/O=$organisation/CN=$publisher Root" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
fi
issuer=root
if [ -n "${INTERMEDIATE_EKU:-}" ]; then
  openssl req -newkey rsa:2048 -nodes -keyout chain.key -out chain.csr -subj "/O=$organisation/CN=$publisher Intermediate" 2>/dev/null
  printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' >chain.ext
  [ "$INTERMEDIATE_EKU" = none ] || printf 'extendedKeyUsage=%s\n' "$INTERMEDIATE_EKU" >>chain.ext
  openssl x509 -req -sha256 -in chain.csr -CA root.pem -CAkey root.key -CAcreateserial -out chain.pem \
    -days "$days" -extfile chain.ext 2>/dev/null
  rm -f chain.csr chain.ext
  issuer=chain
fi
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/O=$organisation/CN=$publisher" 2>/dev/null
if [ "${SIGNER_CA:-}" = 1 ]; then
  printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,%s,keyCertSign\n' "$usage" >signer.ext
else
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,%s\n' "$usage" >signer.ext
fi
printf 'extendedKeyUsage=codeSigning\n' >>signer.ext
openssl x509 -req -"$digest" -in signer.csr -CA $issuer.pem -CAkey $issuer.key -CAcreateserial -out signer.pem \
  -days "$days" -extfile signer.ext 2>/dev/null
rm -f signer.csr signer.ext root.srl chain.srl
chmod 644 root.pem signer.pem
[ ! -f chain.pem ] || chmod 644 chain.pem
