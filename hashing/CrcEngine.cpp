// SPDX-License-Identifier: GPL-3.0-or-later
// Table-driven CRC engine: slicing by 16 over the byte table, for reflected and MSB-first models alike.
#include "hashing/CrcEngine.h"

#include <cstring>

#include "hashing/CrcWindowReader.h"

namespace {

uint64_t LoadLittle64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

uint64_t LoadBig64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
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
    m_ready = false;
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
    m_ready = true;
}

uint64_t CCrcEngine::Begin() const
{
    return m_startRegister;
}

uint64_t CCrcEngine::Update(uint64_t reg, const uint8_t* p, size_t n) const
{
    const auto& t = m_table;
    if (m_model.refin) {
        // The register (at most 8 bytes) folds into the first 8 input bytes; each byte then contributes its
        // table entry shifted by the number of bytes that follow it in the block.
        for (; n >= 16; p += 16, n -= 16) {
            const uint64_t a = LoadLittle64(p) ^ reg;
            const uint64_t b = LoadLittle64(p + 8);
            reg = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][(a >> 24) & 0xFF] ^
                  t[11][(a >> 32) & 0xFF] ^ t[10][(a >> 40) & 0xFF] ^ t[9][(a >> 48) & 0xFF] ^ t[8][a >> 56] ^
                  t[7][b & 0xFF] ^ t[6][(b >> 8) & 0xFF] ^ t[5][(b >> 16) & 0xFF] ^ t[4][(b >> 24) & 0xFF] ^
                  t[3][(b >> 32) & 0xFF] ^ t[2][(b >> 40) & 0xFF] ^ t[1][(b >> 48) & 0xFF] ^ t[0][b >> 56];
        }
        for (; n > 0; ++p, --n)
            reg = (reg >> 8) ^ t[0][(reg ^ *p) & 0xFF];
    } else {
        for (; n >= 16; p += 16, n -= 16) {
            const uint64_t a = LoadBig64(p) ^ reg;
            const uint64_t b = LoadBig64(p + 8);
            reg = t[15][a >> 56] ^ t[14][(a >> 48) & 0xFF] ^ t[13][(a >> 40) & 0xFF] ^ t[12][(a >> 32) & 0xFF] ^
                  t[11][(a >> 24) & 0xFF] ^ t[10][(a >> 16) & 0xFF] ^ t[9][(a >> 8) & 0xFF] ^ t[8][a & 0xFF] ^
                  t[7][b >> 56] ^ t[6][(b >> 48) & 0xFF] ^ t[5][(b >> 40) & 0xFF] ^ t[4][(b >> 32) & 0xFF] ^
                  t[3][(b >> 24) & 0xFF] ^ t[2][(b >> 16) & 0xFF] ^ t[1][(b >> 8) & 0xFF] ^ t[0][b & 0xFF];
        }
        for (; n > 0; ++p, --n)
            reg = (reg << 8) ^ t[0][(reg >> 56) ^ *p];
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
    uint64_t reg = Begin();
    const bool complete = ReadProviderWindow(
        provider, start, size, [&](const uint8_t* data, size_t length) { reg = Update(reg, data, length); });
    if (!complete)
        return std::nullopt;
    return Finish(reg);
}
