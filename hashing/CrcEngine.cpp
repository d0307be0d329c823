// SPDX-License-Identifier: GPL-3.0-or-later
// Table-driven CRC engine: slicing by 16 over the byte table, for reflected and MSB-first models alike.
#include "hashing/CrcEngine.h"

#include <bit>
#include <cstring>

#include "data/EngineErrors.h"
#include "data/ProviderWindowReader.h"

namespace {

// Byte-order loads from any alignment; memcpy and the byte swap become single instructions.
uint32_t ByteSwap(uint32_t v)
{
    return __builtin_bswap32(v);
}

uint64_t ByteSwap(uint64_t v)
{
    return __builtin_bswap64(v);
}

template <class T>
T Load(const uint8_t* p, std::endian order)
{
    T v;
    std::memcpy(&v, p, sizeof(v));
    return order == std::endian::native ? v : ByteSwap(v);
}

uint64_t LoadLittle64(const uint8_t* p)
{
    return Load<uint64_t>(p, std::endian::little);
}

uint64_t LoadBig64(const uint8_t* p)
{
    return Load<uint64_t>(p, std::endian::big);
}

uint32_t LoadLittle32(const uint8_t* p)
{
    return Load<uint32_t>(p, std::endian::little);
}

uint32_t LoadBig32(const uint8_t* p)
{
    return Load<uint32_t>(p, std::endian::big);
}

uint64_t WidthMask(uint32_t width)
{
    return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

} // namespace

uint64_t ReflectBits(uint32_t width, uint64_t value)
{
    uint64_t result = 0;
    for (uint32_t i = 0; i < width; ++i) {
        result = (result << 1) | (value & 1);
        value >>= 1;
    }
    return result;
}

bool CCrcEngine::InitFromCatalogue(uint32_t id)
{
    for (const CrcCatalogueEntry& entry : CrcCatalogue) {
        if (entry.id == id)
            return InitFromParameters(entry.parameters);
    }
    // An unknown id must not quietly become another model: its values would be shown under the wrong name.
    m_model = CrcParameters{};
    Prepare();
    return false;
}

bool CCrcEngine::InitFromParameters(const CrcParameters& model)
{
    m_model = model;
    m_model.name[sizeof(m_model.name) - 1] = '\0';
    Prepare();
    return m_ready;
}

void CCrcEngine::Prepare()
{
    m_ready = false;
    std::memset(m_table, 0, sizeof(m_table));
    std::memset(m_table32, 0, sizeof(m_table32));
    m_startRegister = 0;
    m_tablePolynomial = 0;

    const uint32_t width = m_model.width;
    if (width == 0 || width > 64)
        return;
    // Bits above the width would leak into results that no other tool gives for the model.
    const uint64_t outside = ~WidthMask(width);
    if ((m_model.poly & outside) != 0 || (m_model.init & outside) != 0 || (m_model.xorout & outside) != 0)
        return;

    if (m_model.refin) {
        m_startRegister = ReflectBits(width, m_model.init);
        m_tablePolynomial = ReflectBits(width, m_model.poly);
        for (uint32_t i = 0; i < 256; ++i) {
            uint64_t v = i;
            for (int bit = 0; bit < 8; ++bit)
                v = (v & 1) ? (v >> 1) ^ m_tablePolynomial : v >> 1;
            m_table[0][i] = v;
        }
        for (int k = 1; k < 16; ++k) {
            for (uint32_t i = 0; i < 256; ++i) {
                const uint64_t prev = m_table[k - 1][i];
                m_table[k][i] = (prev >> 8) ^ m_table[0][prev & 0xFF];
            }
        }
    } else {
        // Left-aligned: the register's top bit is bit 63 whatever the width, so narrow and wide widths
        // share one form and the result is the register shifted back down.
        const uint32_t shift = 64 - width;
        m_startRegister = m_model.init << shift;
        m_tablePolynomial = m_model.poly << shift;
        for (uint32_t i = 0; i < 256; ++i) {
            uint64_t v = uint64_t{i} << 56;
            for (int bit = 0; bit < 8; ++bit)
                v = (v >> 63) ? (v << 1) ^ m_tablePolynomial : v << 1;
            m_table[0][i] = v;
        }
        for (int k = 1; k < 16; ++k) {
            for (uint32_t i = 0; i < 256; ++i) {
                const uint64_t prev = m_table[k - 1][i];
                m_table[k][i] = (prev << 8) ^ m_table[0][prev >> 56];
            }
        }
    }
    if (width <= 32) {
        for (int k = 0; k < 16; ++k) {
            for (uint32_t i = 0; i < 256; ++i)
                m_table32[k][i] = static_cast<uint32_t>(m_model.refin ? m_table[k][i] : m_table[k][i] >> 32);
        }
    }
    m_ready = true;
}

uint64_t CCrcEngine::Begin() const
{
    return m_startRegister;
}

uint64_t CCrcEngine::Update(uint64_t reg, const uint8_t* p, size_t n) const
{
    if (m_model.width <= 32) {
        // The 32-bit register holds the low half of a reflected register, the top half of a left-aligned one.
        if (m_model.refin)
            return Update32(static_cast<uint32_t>(reg), p, n);
        return uint64_t{Update32(static_cast<uint32_t>(reg >> 32), p, n)} << 32;
    }
    return Update64(reg, p, n);
}

// In the 16-byte loops the bytes that the register does not reach are looked up first and the register's own
// lookups are combined as a tree, so that the chain carried from one block to the next stays short.

uint64_t CCrcEngine::Update64(uint64_t reg, const uint8_t* p, size_t n) const
{
    const auto& t = m_table;
    if (m_model.refin) {
        // The register (at most 8 bytes) folds into the first 8 input bytes; each byte then contributes its
        // table entry shifted by the number of bytes that follow it in the block.
        for (; n >= 16; p += 16, n -= 16) {
            const uint64_t b = LoadLittle64(p + 8);
            const uint64_t fresh =
                ((t[7][b & 0xFF] ^ t[6][(b >> 8) & 0xFF]) ^ (t[5][(b >> 16) & 0xFF] ^ t[4][(b >> 24) & 0xFF])) ^
                ((t[3][(b >> 32) & 0xFF] ^ t[2][(b >> 40) & 0xFF]) ^ (t[1][(b >> 48) & 0xFF] ^ t[0][b >> 56]));
            const uint64_t a = LoadLittle64(p) ^ reg;
            reg = fresh ^
                  (((t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF]) ^ (t[13][(a >> 16) & 0xFF] ^ t[12][(a >> 24) & 0xFF])) ^
                   ((t[11][(a >> 32) & 0xFF] ^ t[10][(a >> 40) & 0xFF]) ^ (t[9][(a >> 48) & 0xFF] ^ t[8][a >> 56])));
        }
        for (; n > 0; ++p, --n)
            reg = (reg >> 8) ^ t[0][(reg ^ *p) & 0xFF];
    } else {
        for (; n >= 16; p += 16, n -= 16) {
            const uint64_t b = LoadBig64(p + 8);
            const uint64_t fresh =
                ((t[7][b >> 56] ^ t[6][(b >> 48) & 0xFF]) ^ (t[5][(b >> 40) & 0xFF] ^ t[4][(b >> 32) & 0xFF])) ^
                ((t[3][(b >> 24) & 0xFF] ^ t[2][(b >> 16) & 0xFF]) ^ (t[1][(b >> 8) & 0xFF] ^ t[0][b & 0xFF]));
            const uint64_t a = LoadBig64(p) ^ reg;
            reg = fresh ^
                  (((t[15][a >> 56] ^ t[14][(a >> 48) & 0xFF]) ^ (t[13][(a >> 40) & 0xFF] ^ t[12][(a >> 32) & 0xFF])) ^
                   ((t[11][(a >> 24) & 0xFF] ^ t[10][(a >> 16) & 0xFF]) ^ (t[9][(a >> 8) & 0xFF] ^ t[8][a & 0xFF])));
        }
        for (; n > 0; ++p, --n)
            reg = (reg << 8) ^ t[0][(reg >> 56) ^ *p];
    }
    return reg;
}

uint32_t CCrcEngine::Update32(uint32_t reg, const uint8_t* p, size_t n) const
{
    const auto& t = m_table32;
    for (; n >= 16; p += 16, n -= 16) {
        const uint32_t fresh = ((t[11][p[4]] ^ t[10][p[5]]) ^ (t[9][p[6]] ^ t[8][p[7]])) ^
                               ((t[7][p[8]] ^ t[6][p[9]]) ^ (t[5][p[10]] ^ t[4][p[11]])) ^
                               ((t[3][p[12]] ^ t[2][p[13]]) ^ (t[1][p[14]] ^ t[0][p[15]]));
        if (m_model.refin) {
            const uint32_t a = LoadLittle32(p) ^ reg;
            reg = fresh ^ ((t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF]) ^ (t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24]));
        } else {
            const uint32_t a = LoadBig32(p) ^ reg;
            reg = fresh ^ ((t[15][a >> 24] ^ t[14][(a >> 16) & 0xFF]) ^ (t[13][(a >> 8) & 0xFF] ^ t[12][a & 0xFF]));
        }
    }
    if (m_model.refin) {
        for (; n > 0; ++p, --n)
            reg = (reg >> 8) ^ t[0][(reg ^ *p) & 0xFF];
    } else {
        for (; n > 0; ++p, --n)
            reg = (reg << 8) ^ t[0][(reg >> 24) ^ *p];
    }
    return reg;
}

uint64_t CCrcEngine::Finish(uint64_t reg) const
{
    const uint32_t width = m_model.width;
    uint64_t r = m_model.refin ? reg : reg >> (64 - width);
    if (m_model.refout != m_model.refin)
        r = ReflectBits(width, r);
    return r ^ m_model.xorout;
}

uint64_t CCrcEngine::ComputeBuffer(const uint8_t* data, size_t length) const
{
    if (!m_ready)
        return 0;
    return Finish(Update(Begin(), data, length));
}

std::optional<uint64_t> CCrcEngine::ComputeDataProvider(IDataProvider* provider, uint64_t start, uint64_t size) const
{
    if (!m_ready)
        return std::nullopt;
    return tessarin::engine::GuardOperation(nullptr, 0, std::optional<uint64_t>(), [&]() -> std::optional<uint64_t> {
        uint64_t reg = Begin();
        const bool complete = ForEachWindowBlock(
            provider, start, size, [&](const uint8_t* data, size_t length) { reg = Update(reg, data, length); });
        if (!complete)
            return std::nullopt;
        return Finish(reg);
    });
}
