#!/usr/bin/env python3
"""Writes digests.vec: expected digests of the hash table's rows, from tools other than the code under test.

Sources: python3 hashlib, hmac and zlib; rhash (Tiger, cross-checks of MD4 and Whirlpool); the npm packages
crypto-api 0.8.5 (MD2, MD4, RIPEMD-128/256/320, Whirlpool) and js-sha3 0.8.0 (Keccak) through
vector_tool.mjs; Crypto++'s TestVectors (Panama, LSH) copied as published; HMAC-LSH written out from RFC 2104
over Crypto++'s plain LSH classes (lsh_hmac_tool.cpp, built here with c++ and -lcryptopp; the plain classes are
the ones checked against those TestVectors); a SipHash written from the paper here and checked against the
published SipHash vectors before use; the word sums by their definition.

Usage: NODE_PATH=<folder with crypto-api and js-sha3> python3 make_vectors.py > digests.vec
(crypto-api's sources need ".mjs" added to their relative imports to load in current Node.)
"""
import hashlib
import hmac
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TV = '/usr/share/crypto++/TestVectors'


def pattern(n):
    return bytes((i * 131 + 7) & 0xFF for i in range(n))


def message(form):
    kind, _, rest = form.partition(':')
    if kind == 'text':
        return rest.encode('latin1')
    if kind == 'hex':
        return bytes.fromhex(rest)
    if kind == 'pattern':
        return pattern(int(rest))
    if kind == 'repeat':
        count, _, text = rest.partition(':')
        return text.encode('latin1') * int(count)
    if kind == 'rephex':
        count, _, hexbytes = rest.partition(':')
        return bytes.fromhex(hexbytes) * int(count)
    raise ValueError(form)


MESSAGES = ['text:', 'text:abc', 'pattern:5000', 'pattern:263000']
K16 = 'hex:000102030405060708090a0b0c0d0e0f'
KEYS_ON_ABC = ['text:', 'pattern:200']


# --- tools -------------------------------------------------------------------------------------------------
def node(jobs):
    out = subprocess.run(['node', os.path.join(HERE, 'vector_tool.mjs')], input=json.dumps(jobs).encode(),
                         capture_output=True, check=True).stdout
    return json.loads(out)


def node_hash(alg):
    return lambda data: bytes.fromhex(node([{'alg': alg, 'msg': data.hex()}])[0])


def rhash(option):
    def run(data):
        out = subprocess.run(['rhash', option, '--simple', '-'], input=data, capture_output=True, check=True)
        return bytes.fromhex(out.stdout.split()[0].decode())
    return run


def hashlib_hash(name, length=None):
    def run(data):
        h = hashlib.new(name, data)
        return h.digest(length) if length else h.digest()
    return run


def rfc2104(hash_fn, block_size):
    def run(key, data):
        if len(key) > block_size:
            key = hash_fn(key)
        key = key.ljust(block_size, b'\0')
        inner = hash_fn(bytes(b ^ 0x36 for b in key) + data)
        return hash_fn(bytes(b ^ 0x5C for b in key) + inner)
    return run


_LSH_TOOL = []


def lsh_hmac(row):
    def run(key, data):
        if not _LSH_TOOL:
            exe = os.path.join(tempfile.mkdtemp(), 'lsh_hmac_tool')
            subprocess.run(['c++', '-O2', '-std=c++17', os.path.join(HERE, 'lsh_hmac_tool.cpp'), '-lcryptopp',
                            '-o', exe], check=True)
            _LSH_TOOL.append(exe)
        job = f'{row} {key.hex() or "-"} {data.hex() or "-"}\n'.encode()
        out = subprocess.run([_LSH_TOOL[0]], input=job, capture_output=True, check=True).stdout
        return bytes.fromhex(out.decode().strip())
    return run


def python_hmac(name):
    return lambda key, data: hmac.new(key, data, name).digest()


# --- SipHash, from the paper, checked against the published vectors below ------------------------------------
def siphash(c, d, out128, key, data):
    mask = (1 << 64) - 1
    rotl = lambda x, b: ((x << b) | (x >> (64 - b))) & mask
    k0, k1 = struct.unpack('<QQ', key)
    v = [k0 ^ 0x736F6D6570736575, k1 ^ 0x646F72616E646F6D, k0 ^ 0x6C7967656E657261, k1 ^ 0x7465646279746573]
    if out128:
        v[1] ^= 0xEE

    def rounds(n):
        for _ in range(n):
            v[0] = (v[0] + v[1]) & mask; v[1] = rotl(v[1], 13); v[1] ^= v[0]; v[0] = rotl(v[0], 32)
            v[2] = (v[2] + v[3]) & mask; v[3] = rotl(v[3], 16); v[3] ^= v[2]
            v[0] = (v[0] + v[3]) & mask; v[3] = rotl(v[3], 21); v[3] ^= v[0]
            v[2] = (v[2] + v[1]) & mask; v[1] = rotl(v[1], 17); v[1] ^= v[2]; v[2] = rotl(v[2], 32)

    tail = len(data) % 8
    for i in range(0, len(data) - tail, 8):
        m = struct.unpack_from('<Q', data, i)[0]
        v[3] ^= m; rounds(c); v[0] ^= m
    last = (len(data) & 0xFF) << 56
    for i, b in enumerate(data[len(data) - tail:]):
        last |= b << (8 * i)
    v[3] ^= last; rounds(c); v[0] ^= last
    v[2] ^= 0xEE if out128 else 0xFF
    rounds(d)
    out = struct.pack('<Q', v[0] ^ v[1] ^ v[2] ^ v[3])
    if out128:
        v[1] ^= 0xDD
        rounds(d)
        out += struct.pack('<Q', v[0] ^ v[1] ^ v[2] ^ v[3])
    return out


def testvector_blocks(path):
    """(name, fields) for every record of a Crypto++ TestVectors file; fields carry over as the format says."""
    fields = {}
    name = None
    for line in open(path):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        key, _, value = line.partition(':')
        value = value.strip()
        if key == 'Name':
            name = value
            fields = {}
        elif key == 'Test':
            yield name, dict(fields), value
        else:
            fields[key] = value


def tv_bytes(value):
    return message(tv_spec(value))


def tv_spec(value):
    """The test's message form for a TestVectors value."""
    m = re.fullmatch(r'r(\d+) "(.*)"', value)
    if m:
        return f'repeat:{m.group(1)}:{m.group(2)}'
    m = re.fullmatch(r'r(\d+) ([0-9A-Fa-f]+)', value)
    if m:
        return f'rephex:{m.group(1)}:{m.group(2).lower()}'
    if value.startswith('"'):
        return 'text:' + value[1:-1]
    return 'hex:' + value.replace(' ', '').lower()


def check_siphash():
    for name, f, test in testvector_blocks(os.path.join(TV, 'siphash.txt')):
        if test != 'Verify':
            continue
        c, d = (2, 4) if name == 'SipHash-2-4' else (4, 8)
        mac = bytes.fromhex(f['MAC'])
        got = siphash(c, d, len(mac) == 16, tv_bytes(f['Key']), tv_bytes(f['Message']))
        assert got == mac, (name, f)


# --- the word sums, by definition ---------------------------------------------------------------------------
def word_sum(width, big):
    def run(data):
        data = data + b'\0' * (-len(data) % width)
        total = 0
        for i in range(0, len(data), width):
            total += int.from_bytes(data[i:i + width], 'big' if big else 'little')
        return (total % (1 << (8 * width))).to_bytes(width, 'big')
    return run


# --- rows ---------------------------------------------------------------------------------------------------
PLAIN = {
    'MD2': (node_hash('md2'), 'crypto-api'),
    'MD4': (node_hash('md4'), 'crypto-api'),
    'MD5': (hashlib_hash('md5'), 'hashlib'),
    'SHA1': (hashlib_hash('sha1'), 'hashlib'),
    'SHA224': (hashlib_hash('sha224'), 'hashlib'),
    'SHA256': (hashlib_hash('sha256'), 'hashlib'),
    'SHA384': (hashlib_hash('sha384'), 'hashlib'),
    'SHA512': (hashlib_hash('sha512'), 'hashlib'),
    'SHA3_224': (hashlib_hash('sha3_224'), 'hashlib'),
    'SHA3_256': (hashlib_hash('sha3_256'), 'hashlib'),
    'SHA3_384': (hashlib_hash('sha3_384'), 'hashlib'),
    'SHA3_512': (hashlib_hash('sha3_512'), 'hashlib'),
    'Tiger': (rhash('--tiger'), 'rhash'),
    'Whirlpool': (node_hash('whirlpool'), 'crypto-api'),
    'Keccak_224': (node_hash('keccak224'), 'js-sha3'),
    'Keccak_256': (node_hash('keccak256'), 'js-sha3'),
    'Keccak_384': (node_hash('keccak384'), 'js-sha3'),
    'Keccak_512': (node_hash('keccak512'), 'js-sha3'),
    'RIPEMD128': (node_hash('ripemd128'), 'crypto-api'),
    'RIPEMD160': (hashlib_hash('ripemd160'), 'hashlib'),
    'RIPEMD256': (node_hash('ripemd256'), 'crypto-api'),
    'RIPEMD320': (node_hash('ripemd320'), 'crypto-api'),
    'BLAKE2s': (hashlib_hash('blake2s'), 'hashlib'),
    'BLAKE2b': (hashlib_hash('blake2b'), 'hashlib'),
    'SM3': (hashlib_hash('sm3'), 'hashlib'),
    'SipHash-2-4-64': (lambda m: siphash(2, 4, False, bytes(16), m), 'siphash reference'),
    'SipHash-2-4-128': (lambda m: siphash(2, 4, True, bytes(16), m), 'siphash reference'),
    'SipHash-4-8-64': (lambda m: siphash(4, 8, False, bytes(16), m), 'siphash reference'),
    'SipHash-4-8-128': (lambda m: siphash(4, 8, True, bytes(16), m), 'siphash reference'),
    'SHAKE-128': (hashlib_hash('shake_128', 32), 'hashlib'),
    'SHAKE-256': (hashlib_hash('shake_256', 64), 'hashlib'),
    'Adler32': (lambda m: zlib.adler32(m).to_bytes(4, 'big'), 'zlib'),
    'Sum 8 bits': (word_sum(1, False), 'definition'),
    'Sum 16 bits little (0 padding)': (word_sum(2, False), 'definition'),
    'Sum 16 bits big (0 padding)': (word_sum(2, True), 'definition'),
    'Sum 32 bits little (0 padding)': (word_sum(4, False), 'definition'),
    'Sum 32 bits big (0 padding)': (word_sum(4, True), 'definition'),
    'Sum 64 bits little (0 padding)': (word_sum(8, False), 'definition'),
    'Sum 64 bits big (0 padding)': (word_sum(8, True), 'definition'),
}

KEYED = {
    'MD2': (rfc2104(node_hash('md2'), 16), 'RFC 2104 over crypto-api'),
    'MD4': (rfc2104(node_hash('md4'), 64), 'RFC 2104 over crypto-api'),
    'MD5': (python_hmac('md5'), 'hmac'),
    'SHA1': (python_hmac('sha1'), 'hmac'),
    'SHA224': (python_hmac('sha224'), 'hmac'),
    'SHA256': (python_hmac('sha256'), 'hmac'),
    'SHA384': (python_hmac('sha384'), 'hmac'),
    'SHA512': (python_hmac('sha512'), 'hmac'),
    'Tiger': (rfc2104(rhash('--tiger'), 64), 'RFC 2104 over rhash'),
    'Whirlpool': (rfc2104(node_hash('whirlpool'), 64), 'RFC 2104 over crypto-api'),
    'RIPEMD128': (rfc2104(node_hash('ripemd128'), 64), 'RFC 2104 over crypto-api'),
    'RIPEMD160': (python_hmac('ripemd160'), 'hmac'),
    'RIPEMD256': (rfc2104(node_hash('ripemd256'), 64), 'RFC 2104 over crypto-api'),
    'RIPEMD320': (rfc2104(node_hash('ripemd320'), 64), 'RFC 2104 over crypto-api'),
    'SipHash-2-4-64': (lambda k, m: siphash(2, 4, False, k, m), 'siphash reference'),
    'SipHash-2-4-128': (lambda k, m: siphash(2, 4, True, k, m), 'siphash reference'),
    'SipHash-4-8-64': (lambda k, m: siphash(4, 8, False, k, m), 'siphash reference'),
    'SipHash-4-8-128': (lambda k, m: siphash(4, 8, True, k, m), 'siphash reference'),
    'SHAKE-128': (rfc2104(hashlib_hash('shake_128', 32), 168), 'RFC 2104 over hashlib'),
    'SHAKE-256': (rfc2104(hashlib_hash('shake_256', 64), 136), 'RFC 2104 over hashlib'),
    'LSH-256-224': (lsh_hmac('LSH-256-224'), 'RFC 2104 over Crypto++ LSH224 (lsh_hmac_tool.cpp)'),
    'LSH-256-256': (lsh_hmac('LSH-256-256'), 'RFC 2104 over Crypto++ LSH256 (lsh_hmac_tool.cpp)'),
    'LSH-512-256': (lsh_hmac('LSH-512-256'), 'RFC 2104 over Crypto++ LSH512_256 (lsh_hmac_tool.cpp)'),
    'LSH-512-384': (lsh_hmac('LSH-512-384'), 'RFC 2104 over Crypto++ LSH384 (lsh_hmac_tool.cpp)'),
    'LSH-512-512': (lsh_hmac('LSH-512-512'), 'RFC 2104 over Crypto++ LSH512 (lsh_hmac_tool.cpp)'),
}
# A key longer than LSH-512's 256-byte block, so that both LSH variants hash their key first.
LONG_KEY = 'pattern:300'

# Published vectors copied as they stand: (row, TestVectors file, record name, keyed).
COPIED = [
    ('PanamaLittleEndian', 'panama.txt', 'Panama-LE'),
    ('PanamaBigEndian', 'panama.txt', 'Panama-BE'),
    ('LSH-256-224', 'lsh256.txt', 'LSH-224'),
    ('LSH-256-256', 'lsh256.txt', 'LSH-256'),
    ('LSH-512-256', 'lsh512_256.txt', 'LSH-512-256'),
    ('LSH-512-384', 'lsh512.txt', 'LSH-384'),
    ('LSH-512-512', 'lsh512.txt', 'LSH-512'),
]


def main():
    check_siphash()
    # Cross-checks of the npm packages against a second tool.
    for alg, opt in (('md4', '--md4'), ('whirlpool', '--whirlpool')):
        for form in MESSAGES:
            assert node_hash(alg)(message(form)) == rhash(opt)(message(form)), alg
    w = sys.stdout.write
    w('# Expected digests of the hash table rows: row | key | message | upper-case hex digest.\n')
    w('# Written by make_vectors.py; each block names its source. Messages: "text:" ASCII, "hex:" bytes,\n')
    w('# "pattern:N" the N bytes (i * 131 + 7) & 0xFF, "repeat:N:T" N times the text T.\n')
    for row, (fn, source) in PLAIN.items():
        w(f'\n# {row}: {source}\n')
        for form in MESSAGES:
            w(f'{row} | - | {form} | {fn(message(form)).hex().upper()}\n')
    for row, (fn, source) in KEYED.items():
        w(f'\n# {row} keyed: {source}\n')
        for form in MESSAGES:
            w(f'{row} | {K16} | {form} | {fn(message(K16), message(form)).hex().upper()}\n')
        if not row.startswith('SipHash'):
            for key in KEYS_ON_ABC + ([LONG_KEY] if row.startswith('LSH') else []):
                w(f'{row} | {key} | text:abc | {fn(message(key), b"abc").hex().upper()}\n')
    for row, path, record in COPIED:
        w(f'\n# {row}: Crypto++ TestVectors {path}, "{record}"\n')
        records = [f for name, f, test in testvector_blocks(os.path.join(TV, path))
                   if name == record and test == 'Verify']
        if row.startswith('LSH'):
            # Hundreds of records: keep the empty, a short, the longest random and two long zero messages.
            lengths = [len(tv_bytes(f['Message'])) for f in records]
            longest_random = max(n for f, n in zip(records, lengths) if not f['Message'].startswith('r'))
            records = [f for f, n in zip(records, lengths) if n in (0, 3, longest_random, 8192, 65536)]
        for f in records:
            if 'MAC' in f:
                w(f'{row} | {tv_spec(f["Key"])} | {tv_spec(f["Message"])} | {f["MAC"].upper()}\n')
            else:
                w(f'{row} | - | {tv_spec(f["Message"])} | {f["Digest"].replace(" ", "").upper()}\n')


main()
