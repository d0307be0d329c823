#!/bin/sh
# Makes the openssl side of the Elliptic page's interoperability tests once: ECDSA key pairs on prime256v1
# and sect283k1 (PEM) and an ed25519 key pair (DER), each with openssl's signature of a short text (ECDSA
# with SHA-1, turned from DER into r then s as the page writes them), into EllipticFixtures.h.
# Run from this folder: sh make_elliptic_fixtures.sh
set -e
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
printf 'interop message from openssl' > "$t/data"
hex() { od -An -v -tx1 "$1" | tr -d ' \n' | tr a-f A-F; }
# r and s of a DER ECDSA signature, each padded to the byte length of the curve's order.
p1363() {
    python3 - "$1" "$2" <<'PY'
import sys
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature
r, s = decode_dss_signature(open(sys.argv[1], 'rb').read())
n = int(sys.argv[2])
print((r.to_bytes(n, 'big') + s.to_bytes(n, 'big')).hex().upper())
PY
}
{
    echo '// SPDX-License-Identifier: GPL-3.0-or-later'
    echo '// Made by make_elliptic_fixtures.sh with openssl; do not edit.'
    echo '#pragma once'
    echo 'namespace ecfixtures {'
    echo 'inline constexpr char kData[] = "interop message from openssl";'
    for curve in prime256v1:P256:32 sect283k1:Sect283k1:36; do
        name=${curve%%:*}; rest=${curve#*:}; id=${rest%%:*}; size=${rest#*:}
        openssl ecparam -name "$name" -genkey -noout -out "$t/$id.pem"
        openssl ec -in "$t/$id.pem" -pubout -out "$t/$id.pub.pem" 2>/dev/null
        openssl dgst -sha1 -sign "$t/$id.pem" -out "$t/$id.sig" "$t/data"
        printf 'inline constexpr char k%sPrivatePem[] = R"(%s\n)";\n' "$id" "$(cat "$t/$id.pem")"
        printf 'inline constexpr char k%sPublicPem[] = R"(%s\n)";\n' "$id" "$(cat "$t/$id.pub.pem")"
        printf 'inline constexpr char k%sSignatureHex[] = "%s";\n' "$id" "$(p1363 "$t/$id.sig" "$size")"
    done
    openssl genpkey -algorithm ed25519 -outform DER -out "$t/ed.der"
    openssl pkey -inform DER -in "$t/ed.der" -pubout -outform DER -out "$t/ed.pub.der"
    openssl pkeyutl -sign -inkey "$t/ed.der" -keyform DER -rawin -in "$t/data" -out "$t/ed.sig"
    printf 'inline constexpr char kEd25519PrivateDerHex[] = "%s";\n' "$(hex "$t/ed.der")"
    printf 'inline constexpr char kEd25519PublicDerHex[] = "%s";\n' "$(hex "$t/ed.pub.der")"
    printf 'inline constexpr char kEd25519SignatureHex[] = "%s";\n' "$(hex "$t/ed.sig")"
    echo '} // namespace ecfixtures'
} > EllipticFixtures.h
