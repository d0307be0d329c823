#!/usr/bin/env python3
"""Derives the expected key-information texts and raw ECDSA signatures from openssl's files."""
from cryptography.hazmat.primitives import serialization


def der_items(data):
    """Parses one DER level into (tag, content) pairs."""
    items, at = [], 0
    while at < len(data):
        tag = data[at]
        length = data[at + 1]
        at += 2
        if length & 0x80:
            n = length & 0x7F
            length = int.from_bytes(data[at:at + n], 'big')
            at += n
        items.append((tag, data[at:at + length]))
        at += length
    return items


def integer(content):
    return int.from_bytes(content, 'big')


def hexint(v):
    return format(v, 'x') + 'h'


def hexpoly(v):
    if v == 0:
        return '0h'
    digits = format(v, 'x')
    groups = []
    while digits:
        groups.insert(0, digits[-2:])
        digits = digits[:-2]
    return ','.join(groups) + 'h'


def lines(pairs):
    return ''.join(label + value + '\r\n' if value is not None else label for label, value in pairs)


def rsa_texts():
    with open('rsa_priv.pk8.pem', 'rb') as f:
        key = serialization.load_pem_private_key(f.read(), None)
    priv = key.private_numbers()
    pub = priv.public_numbers
    public = lines([('Modulus: ', hexint(pub.n)), ('Public Exponent: ', hexint(pub.e))])
    private = lines([
        ('Modulus n=p*q: ', hexint(pub.n)),
        ('Public Exponent e: ', hexint(pub.e)),
        ('Private Exponent d: ', hexint(priv.d)),
        ('Prime1 p: ', hexint(priv.p)),
        ('Prime2 q: ', hexint(priv.q)),
        ('Private Exponent1 dP=d mod (p-1): ', hexint(priv.dmp1)),
        ('Private Exponent2 dQ=d mod (q-1): ', hexint(priv.dmq1)),
        ('Coefficient qInv=(q^-1) mod p: ', hexint(priv.iqmp)),
    ])
    open('rsa_keyinfo_public.txt', 'wb').write(public.encode())
    open('rsa_keyinfo_private.txt', 'wb').write(private.encode())


def ec_texts(tag):
    params = der_items(der_items(open(tag + '_params.explicit.der', 'rb').read())[0][1])
    field = der_items(params[1][1])
    curve = der_items(params[2][1])
    base = params[3][1]
    order = integer(params[4][1])
    cofactor = integer(params[5][1])
    binary = tag == 'ec2n'
    if binary:
        m_basis = der_items(field[1][1])
        m = integer(m_basis[0][1])
        basis_oid = m_basis[1][1]
        modulus = (1 << m) | 1
        if basis_oid.endswith(b'\x02'):  # tpBasis
            modulus |= 1 << integer(m_basis[2][1])
        else:  # ppBasis
            for _, k in der_items(m_basis[2][1]):
                modulus |= 1 << integer(k)
        fmt = hexpoly
    else:
        modulus = integer(field[1][1])
        fmt = hexint
    a, b = integer(curve[0][1]), integer(curve[1][1])
    size = (len(base) - 1) // 2
    gx, gy = integer(base[1:1 + size]), integer(base[1 + size:])
    domain = lines([
        ('Modulus p: ', fmt(modulus)),
        ('Coefficient a in y^2 ? x^3 + a*x + b (mod p): ', fmt(a)),
        ('Coefficient b in y^2 ? x^3 + a*x + b (mod p): ', fmt(b)),
        ('Base Point (curve generator point G {x, y}):\r\n', None),
        ('    x: ', fmt(gx)),
        ('    y: ', fmt(gy)),
        ('Order (how many distinct points are on the curve): ', hexint(order)),
        ('Cofactor: ', hexint(cofactor)),
    ])
    key = der_items(der_items(open(tag + '_priv.ec.der', 'rb').read())[0][1])
    d = integer(key[1][1])
    point = [c for t, c in key if t == 0xA1][0]
    point = der_items(point)[0][1][1:]  # bit string: drop the unused-bits byte
    qx, qy = integer(point[1:1 + size]), integer(point[1 + size:])
    public = domain + lines([('Public Point {x, y}:\r\n', None), ('    x: ', fmt(qx)), ('    y: ', fmt(qy))])
    private = domain + lines([('Private Number: ', hexint(d))])
    open(tag + '_keyinfo_public.txt', 'wb').write(public.encode())
    open(tag + '_keyinfo_private.txt', 'wb').write(private.encode())

    # openssl's DER signature as r || s, each padded to the byte length of the order.
    r, s = (integer(c) for _, c in der_items(der_items(open(tag + '_ecdsa_sig_openssl.der', 'rb').read())[0][1]))
    width = (order.bit_length() + 7) // 8
    open(tag + '_ecdsa_sig_openssl.rs', 'wb').write(r.to_bytes(width, 'big') + s.to_bytes(width, 'big'))


if __name__ == '__main__':
    rsa_texts()
    ec_texts('ecp')
    ec_texts('ec2n')
