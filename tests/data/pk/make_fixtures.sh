#!/usr/bin/env bash
# Makes the public-key fixtures once, with openssl and python3 only (never with the code under test).
# Run from this folder; the outputs are checked in.
set -euo pipefail
cd "$(dirname "$0")"
pass=pass:fixture

printf 'Tessarin public-key fixture message.\n' > message.bin

# RSA 1024: DER, PEM in every form openssl writes, encrypted forms, an OAEP ciphertext and a signature.
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out rsa_priv.pk8.pem
openssl pkcs8 -topk8 -nocrypt -in rsa_priv.pk8.pem -outform DER -out rsa_priv.pk8.der
openssl pkey -in rsa_priv.pk8.pem -pubout -out rsa_pub.spki.pem
openssl pkey -in rsa_priv.pk8.pem -pubout -outform DER -out rsa_pub.spki.der
openssl rsa -in rsa_priv.pk8.pem -traditional -out rsa_priv.pkcs1.pem
openssl rsa -in rsa_priv.pk8.pem -RSAPublicKey_out -out rsa_pub.pkcs1.pem
openssl rsa -in rsa_priv.pk8.pem -traditional -aes128 -passout $pass -out rsa_priv.enc_trad.pem
openssl pkey -in rsa_priv.pk8.pem -aes128 -passout $pass -out rsa_priv.enc_pk8.pem
openssl pkeyutl -encrypt -pubin -inkey rsa_pub.spki.pem -in message.bin -out rsa_oaep_openssl.bin \
    -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -pkeyopt rsa_mgf1_md:sha1
openssl dgst -sha1 -sign rsa_priv.pk8.pem -out rsa_sig_sha1_openssl.bin message.bin

# Elliptic keys: secp112r1 (prime field) and sect113r1 (binary field).
for pair in ecp:secp112r1 ec2n:sect113r1; do
    tag=${pair%%:*}; curve=${pair#*:}
    # EC PARAMETERS block, then the traditional EC PRIVATE KEY
    openssl ecparam -name "$curve" -genkey -out "${tag}_priv.trad.pem"
    openssl pkey -in "${tag}_priv.trad.pem" -out "${tag}_priv.pk8.pem"
    openssl pkcs8 -topk8 -nocrypt -in "${tag}_priv.trad.pem" -outform DER -out "${tag}_priv.pk8.der"
    openssl pkey -in "${tag}_priv.trad.pem" -pubout -out "${tag}_pub.spki.pem"
    openssl pkey -in "${tag}_priv.trad.pem" -pubout -outform DER -out "${tag}_pub.spki.der"
    openssl ec -in "${tag}_priv.trad.pem" -aes128 -passout $pass -out "${tag}_priv.enc_trad.pem"
    openssl ec -in "${tag}_priv.trad.pem" -param_enc explicit -outform DER -out "${tag}_priv.explicit.ec.der"
    openssl pkcs8 -topk8 -nocrypt -inform DER -in "${tag}_priv.explicit.ec.der" -outform DER \
        -out "${tag}_priv.explicit.pk8.der"
    openssl ecparam -name "$curve" -param_enc explicit -outform DER -out "${tag}_params.explicit.der"
    openssl ec -in "${tag}_priv.trad.pem" -outform DER -out "${tag}_priv.ec.der"
    openssl dgst -sha1 -sign "${tag}_priv.trad.pem" -out "${tag}_ecdsa_sig_openssl.der" message.bin
done

# ed25519: key pair and a signature.
openssl genpkey -algorithm ed25519 -outform DER -out ed25519_priv.pk8.der
openssl pkey -inform DER -in ed25519_priv.pk8.der -pubout -outform DER -out ed25519_pub.spki.der
openssl pkeyutl -sign -rawin -inkey ed25519_priv.pk8.der -keyform DER -in message.bin -out ed25519_sig_openssl.bin

python3 make_fixtures.py
rm -f ./*_ecdsa_sig_openssl.der ./*_priv.explicit.ec.der ./*_priv.ec.der ./*_params.explicit.der
