#!/usr/bin/env python3
"""Builds the private keys that must be refused, and prints them as the C++ table of PkFaultsTest.cpp.

Each key is written by hand in DER (the libraries refuse to make them) and checked against openssl or
python3-cryptography, never against the code under test. Needs openssl and python3-cryptography.
"""
import base64
import random
import subprocess
import tempfile

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import ed25519

from make_fixtures import der_items

EC_PUBLIC_KEY = bytes.fromhex('06072a8648ce3d0201')
ED25519 = bytes.fromhex('06032b6570')
RSA_ENCRYPTION = bytes.fromhex('06092a864886f70d0101010500')
CURVES = {  # DER of the curve's OID
    'secp112r1': bytes.fromhex('06052b81040006'),
    'sect113r1': bytes.fromhex('06052b81040004'),
    'sect233r1': bytes.fromhex('06052b8104001b'),
}

# The key of the report: sect233r1, a 96-byte private value far above the order, no public point.
REPORTED = base64.b64decode(
    'MH4CAQAwEAYHKoZIzj0CAQYFK4EEABsEZzBlAgEBBGAADrPWaUlpBqG5nz3h31Rzcz/GfM2OkaRCrQBfQeuhQAM+AAQAx1GN65vqwDzCNQNBXRnh'
    'YkrBfegkbIFxih4iK0UAR8z5l2b6rggYndEDAZcmkfhlYsB3nS5yMRZlFGA=')


def tlv(tag, content):
    n = len(content)
    if n < 128:
        return bytes([tag, n]) + content
    size = n.to_bytes((n.bit_length() + 7) // 8, 'big')
    return bytes([tag, 0x80 | len(size)]) + size + content


def integer(v):
    body = v.to_bytes(v.bit_length() // 8 + 1, 'big')
    return tlv(0x02, body)


def openssl(*args, stdin=None):
    run = subprocess.run(['openssl', *args], input=stdin, capture_output=True)
    return run.returncode, (run.stdout + run.stderr).decode(errors='replace')


def curve_base_and_order(name):
    run = subprocess.run(['openssl', 'ecparam', '-name', name, '-param_enc', 'explicit', '-outform', 'DER'],
                         capture_output=True, check=True)
    params = der_items(der_items(run.stdout)[0][1])
    return params[3][1], int.from_bytes(params[4][1], 'big')


def ec_private(curve, value, width, point=None):
    """RFC 5915 ECPrivateKey with the curve in [0], and PKCS #8 around it."""
    inner = integer(1) + tlv(0x04, value.to_bytes(width, 'big')) + tlv(0xA0, CURVES[curve])
    if point is not None:
        inner += tlv(0xA1, tlv(0x03, b'\x00' + point))
    traditional = tlv(0x30, inner)
    pkcs8 = tlv(0x30, integer(0) + tlv(0x30, EC_PUBLIC_KEY + CURVES[curve]) + tlv(0x04, traditional))
    return pkcs8, traditional


def openssl_says_invalid_ec(traditional):
    with tempfile.NamedTemporaryFile(suffix='.der') as f:
        f.write(traditional)
        f.flush()
        _, text = openssl('ec', '-inform', 'DER', '-in', f.name, '-check', '-noout')
    return 'invalid private key' in text


def is_prime(n, rng):
    if n < 2 or n % 2 == 0:
        return n == 2
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    for _ in range(40):
        x = pow(rng.randrange(2, n - 1), d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = pow(x, 2, n)
            if x == n - 1:
                break
        else:
            return False
    return True


def prime(bits, rng):
    while True:
        p = rng.getrandbits(bits) | (1 << (bits - 1)) | 1
        if is_prime(p, rng):
            return p


def rsa_private(n, e, d, p, q, dp, dq, u):
    pkcs1 = tlv(0x30, b''.join(integer(v) for v in (0, n, e, d, p, q, dp, dq, u)))
    pkcs8 = tlv(0x30, integer(0) + tlv(0x30, RSA_ENCRYPTION) + tlv(0x04, pkcs1))
    return pkcs8, pkcs1


def openssl_refuses_rsa(pkcs1):
    code, text = openssl('rsa', '-inform', 'DER', '-check', '-noout', stdin=pkcs1)
    return code != 0 or 'RSA key ok' not in text


def rows():
    out = []
    # Prime field: 0, the order, and the largest value of the order's width; the base point as the public
    # point, so that openssl gets to the private value.
    g, n = curve_base_and_order('secp112r1')
    for name, x in (('EcPrimeZero', 0), ('EcPrimeOrder', n), ('EcPrimeAboveOrder', (1 << 112) - 1)):
        pkcs8, trad = ec_private('secp112r1', x, 14, g)
        assert openssl_says_invalid_ec(trad), name
        out.append((name, 'EcPrime', pkcs8, trad))
    # Binary field: the reported key, then 0 and the order of sect113r1.
    items = der_items(der_items(REPORTED)[0][1])
    inner = der_items(der_items(items[2][1])[0][1])
    pkcs8, trad = ec_private('sect233r1', int.from_bytes(inner[1][1], 'big'), len(inner[1][1]))
    assert openssl_says_invalid_ec(trad)
    out.append(('EcBinaryReported', 'EcBinary', REPORTED, trad))
    g, n = curve_base_and_order('sect113r1')
    for name, x in (('EcBinaryZero', 0), ('EcBinaryOrder', n)):
        pkcs8, trad = ec_private('sect113r1', x, 15, g)
        assert openssl_says_invalid_ec(trad), name
        out.append((name, 'EcBinary', pkcs8, trad))

    # RSA: a 512-bit key with one value made inconsistent at a time.
    rng = random.Random(26)
    e = 65537
    while True:
        p, q = prime(256, rng), prime(256, rng)
        lam = (p - 1) * (q - 1)
        if p != q and lam % e:
            break
    if p < q:
        p, q = q, p
    n, d = p * q, pow(e, -1, (p - 1) * (q - 1))
    good = dict(n=n, e=e, d=d, p=p, q=q, dp=d % (p - 1), dq=d % (q - 1), u=pow(q, -1, p))
    for name, change in (('RsaModulusNotPTimesQ', dict(n=n + 2)), ('RsaDNotTheInverseOfE', dict(d=d + 2)),
                         ('RsaWrongExponent1', dict(dp=good['dp'] + 2)), ('RsaWrongCoefficient', dict(u=good['u'] + 1))):
        values = dict(good, **change)
        pkcs8, pkcs1 = rsa_private(*(values[k] for k in ('n', 'e', 'd', 'p', 'q', 'dp', 'dq', 'u')))
        assert openssl_refuses_rsa(pkcs1), name
        out.append((name, 'Rsa', pkcs8, pkcs1))
    assert not openssl_refuses_rsa(rsa_private(*good.values())[1]), 'the unchanged key must pass'

    # ed25519 in the form that carries the public key ([1] holding a BIT STRING): another seed's public key.
    seed = bytes(range(32))
    other = ed25519.Ed25519PrivateKey.from_private_bytes(bytes(range(1, 33))).public_key().public_bytes(
        serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    own = ed25519.Ed25519PrivateKey.from_private_bytes(seed).public_key().public_bytes(
        serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    assert own != other
    der = tlv(0x30, integer(1) + tlv(0x30, ED25519) + tlv(0x04, tlv(0x04, seed)) + tlv(0xA1, tlv(0x03, b'\x00' + other)))
    out.append(('Ed25519OtherPublicKey', 'Ed25519', der, b''))
    return out


def cxx_string(data):
    text = base64.b64encode(data).decode()
    return '\n'.join('         "' + text[i:i + 100] + '"' for i in range(0, len(text), 100)) if text else '         ""'


for name, family, der, traditional in rows():
    print('    {"%s", KeyFamily::%s,\n%s,\n%s},' % (name, family, cxx_string(der), cxx_string(traditional)))
