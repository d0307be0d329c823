#!/usr/bin/env python3
"""Prints the expected eD2k values that Ed2kTest.cpp embeds, for the files that the test builds.

A test file of S bytes is zero except for 8-byte little-endian markers: p + 1 at every p = k * 1000003 that
fits, then S in its last 8 bytes. Values come from `rhash --ed2k`; at exact multiples of the chunk size,
where rhash adds the digest of an empty chunk, they come from `rhash --md4` over the chunks and then over
their digests laid end to end (one full chunk: the MD4 of its bytes).
"""
import os
import subprocess
import tempfile

CHUNK = 9728000


def content(size):
    data = bytearray(size)
    for p in range(0, size - 7, 1000003):
        data[p:p + 8] = (p + 1).to_bytes(8, 'little')
    if size >= 8:
        data[size - 8:] = size.to_bytes(8, 'little')
    return bytes(data)


def rhash(option, data):
    with tempfile.NamedTemporaryFile() as f:
        f.write(data)
        f.flush()
        out = subprocess.run(['rhash', option, '--simple', f.name], capture_output=True, check=True).stdout
    return out.split()[0].decode().upper()


def chunked_md4(data):
    count = (len(data) + CHUNK - 1) // CHUNK
    if count <= 1:
        return rhash('--md4', data)
    digests = b''.join(bytes.fromhex(rhash('--md4', data[i * CHUNK:(i + 1) * CHUNK])) for i in range(count))
    return rhash('--md4', digests)


for size, start, length in [(100000, 0, 100000), (9727999, 0, 9727999), (9728000, 0, 9728000),
                            (9728001, 0, 9728001), (19456000, 0, 19456000), (19456001, 0, 19456001),
                            (19460000, 1001, 9728001)]:
    window = content(size)[start:start + length]
    tool = rhash('--ed2k', window)
    expected = tool if length % CHUNK else chunked_md4(window)
    print(f'{size} {start} {length} {expected}' + ('' if tool == expected else f'  (rhash --ed2k: {tool})'))
