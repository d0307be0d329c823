#!/usr/bin/env python3
"""Makes a GCM vector whose first counter block J0 ends in ffffffff, for a cipher other than AES.

GHASH is linear in the IV, so for a 16-byte IV, J0 = IV*H^2 + L*H (L: the length block) can be solved for the
IV that gives a chosen J0. The ciphertext and tag come from OpenSSL's own ARIA-GCM (libcrypto through ctypes),
which shares no code with Crypto++. Run once; the output lines go into gcm_wrap.vec by hand."""
import ctypes

lib = ctypes.CDLL("libcrypto.so.3")
lib.EVP_get_cipherbyname.restype = ctypes.c_void_p
lib.EVP_get_cipherbyname.argtypes = [ctypes.c_char_p]
lib.EVP_CIPHER_CTX_new.restype = ctypes.c_void_p
for name in ("EVP_EncryptInit_ex", "EVP_EncryptUpdate", "EVP_EncryptFinal_ex", "EVP_CIPHER_CTX_ctrl",
             "EVP_CIPHER_CTX_free", "EVP_CIPHER_CTX_set_padding"):
    getattr(lib, name).argtypes = None
EVP_CTRL_GCM_SET_IVLEN, EVP_CTRL_GCM_GET_TAG = 0x9, 0x10


def evp(cipher, key, iv, data, aad=b"", ivlen=None, tag=0):
    ctx = ctypes.c_void_p(lib.EVP_CIPHER_CTX_new())
    c = ctypes.c_void_p(lib.EVP_get_cipherbyname(cipher.encode()))
    assert c.value, cipher
    assert lib.EVP_EncryptInit_ex(ctx, c, None, None, None) == 1
    if ivlen is not None:
        assert lib.EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, ivlen, None) == 1
    lib.EVP_CIPHER_CTX_set_padding(ctx, 0)
    assert lib.EVP_EncryptInit_ex(ctx, None, None, key, iv or None) == 1
    out = ctypes.create_string_buffer(len(data) + 64)
    n = ctypes.c_int(0)
    if aad:
        assert lib.EVP_EncryptUpdate(ctx, None, ctypes.byref(n), aad, len(aad)) == 1
    assert lib.EVP_EncryptUpdate(ctx, out, ctypes.byref(n), data, len(data)) == 1
    total = n.value
    assert lib.EVP_EncryptFinal_ex(ctx, ctypes.byref(out, total), ctypes.byref(n)) == 1
    total += n.value
    t = b""
    if tag:
        tb = ctypes.create_string_buffer(tag)
        assert lib.EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, tag, tb) == 1
        t = tb.raw
    lib.EVP_CIPHER_CTX_free(ctx)
    return out.raw[:total], t


R = 0xE1 << 120


def gmul(x, y):
    z, v = 0, y
    for i in range(127, -1, -1):
        if (x >> i) & 1:
            z ^= v
        v = (v >> 1) ^ R if v & 1 else v >> 1
    return z


def gpow(x, e):
    r = 1 << 127  # the field's one
    while e:
        if e & 1:
            r = gmul(r, x)
        x = gmul(x, x)
        e >>= 1
    return r


def vector(cipher, key, j0, plain, aad):
    h = int.from_bytes(evp(cipher + "-ecb", key, b"", bytes(16))[0], "big")
    length = 128  # bits of a 16-byte IV, in the low half of the length block
    h2inv = gpow(gmul(h, h), (1 << 128) - 2)
    iv = gmul(j0 ^ gmul(length, h), h2inv)
    assert gmul(iv, gmul(h, h)) ^ gmul(length, h) == j0
    ivb = iv.to_bytes(16, "big")
    ct, tag = evp(cipher + "-gcm", key, ivb, plain, aad, ivlen=16, tag=16)
    # Cross-check: the first block uses inc32(J0), whose low word wraps to zero.
    inc = ((j0 >> 32) << 32) | ((j0 + 1) & 0xFFFFFFFF)
    ks = evp(cipher + "-ecb", key, b"", inc.to_bytes(16, "big"))[0]
    assert bytes(a ^ b for a, b in zip(plain[:16], ks)) == ct[:16]
    return ivb, ct, tag


if __name__ == "__main__":
    key = bytes.fromhex("000102030405060708090a0b0c0d0e0f")
    plain = bytes(range(0x40, 0x70))  # three blocks
    aad = b"header"
    j0 = 0x0123456789ABCDEF01234567FFFFFFFF
    iv, ct, tag = vector("aria-128", key, j0, plain, aad)
    print("ARIA | GCM | key", key.hex().upper(), "| iv", iv.hex().upper(), "| aad", aad.hex().upper(),
          "| plain", plain.hex().upper(), "| out", (ct + tag).hex().upper())
