#!/bin/sh
# Makes the openssl side of the RSA page's interoperability tests once: a 1024-bit key pair (PEM), the
# RSA-OAEP (SHA-1) encryption of a short text and the PKCS #1 v1.5 (SHA-1) signature of it, written into
# RsaFixtures.h. Run from this folder: sh make_rsa_fixtures.sh
set -e
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
printf 'interop message from openssl' > "$t/data"
openssl genrsa -traditional -out "$t/private.pem" 1024 2>/dev/null
openssl rsa -in "$t/private.pem" -pubout -out "$t/public.pem" 2>/dev/null
openssl pkeyutl -encrypt -pubin -inkey "$t/public.pem" -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 \
    -in "$t/data" -out "$t/data.rsa"
openssl dgst -sha1 -sign "$t/private.pem" -out "$t/data.sig" "$t/data"
hex() { od -An -v -tx1 "$1" | tr -d ' \n' | tr a-f A-F; }
{
    echo '// SPDX-License-Identifier: GPL-3.0-or-later'
    echo '// Made by make_rsa_fixtures.sh with openssl; do not edit.'
    echo '#pragma once'
    echo 'namespace rsafixtures {'
    echo 'inline constexpr char kData[] = "interop message from openssl";'
    printf 'inline constexpr char kPrivatePem[] = R"(%s\n)";\n' "$(cat "$t/private.pem")"
    printf 'inline constexpr char kPublicPem[] = R"(%s\n)";\n' "$(cat "$t/public.pem")"
    printf 'inline constexpr char kCiphertextHex[] = "%s";\n' "$(hex "$t/data.rsa")"
    printf 'inline constexpr char kSignatureHex[] = "%s";\n' "$(hex "$t/data.sig")"
    echo '} // namespace rsafixtures'
} > RsaFixtures.h
