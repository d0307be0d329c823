// SPDX-License-Identifier: GPL-3.0-or-later
// Table-driven CRC of any parametrised model of width 1 to 64, over memory or a data-provider window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "hashing/CrcCatalogue.h"

class IDataProvider;

/** The low width bits of value in reverse order (bit j of the result is bit width - 1 - j); width 0 gives 0. */
uint64_t ReflectBits(uint32_t width, uint64_t value);

/**
 * Computes the CRC of one model. Initialise it once with InitFromCatalogue or InitFromParameters; after that
 * it is never written, so one engine may serve several threads at once. About 48 KiB: allocate it on the heap.
 * The results equal the byte-at-a-time table method; the engine works on 16 bytes at a time.
 */
class CCrcEngine
{
public:
    CCrcEngine() = default;
    CCrcEngine(const CCrcEngine&) = delete;
    CCrcEngine& operator=(const CCrcEngine&) = delete;

    /**
     * Takes the catalogue model whose id is given. An id that no entry carries is refused: the engine is left
     * not ready and false is returned.
     */
    bool InitFromCatalogue(uint32_t id);

    /**
     * Takes the caller's model. Refused (false, engine not ready) when the width is outside 1 to 64 or when
     * poly, init or xorout has a bit at or above the width.
     */
    bool InitFromParameters(const CrcParameters& model);

    /** True after a successful Init. */
    bool IsReady() const { return m_ready; }

    /** The model taken by the last successful Init (its width says how many hex digits a value has). */
    const CrcParameters& GetModel() const { return m_model; }

    /** The CRC of length bytes at data; 0 when the engine is not ready. */
    uint64_t ComputeBuffer(const uint8_t* data, size_t length) const;

    /**
     * The CRC of the provider's bytes [start, start + size), read in large blocks at explicit offsets (the
     * provider's position is never moved). Empty when the engine is not ready, when a read fails, or when the
     * data ends before the window does; an empty window gives the model's value of no input without reading.
     */
    std::optional<uint64_t> ComputeDataProvider(IDataProvider* provider, uint64_t start, uint64_t size) const;

private:
    void Prepare();
    uint64_t Begin() const;
    uint64_t Update(uint64_t reg, const uint8_t* data, size_t length) const;
    uint64_t Update64(uint64_t reg, const uint8_t* data, size_t length) const;
    uint32_t Update32(uint32_t reg, const uint8_t* data, size_t length) const;
    uint64_t Finish(uint64_t reg) const;

    CrcParameters m_model{};
    // Reflected models keep the register in its low width bits; MSB-first models keep it left-aligned in 64
    // bits, so one form serves every width.
    uint64_t m_startRegister = 0;
    uint64_t m_tablePolynomial = 0;
    // m_table[k][b]: the register after byte b followed by k zero bytes, from a zero register.
    uint64_t m_table[16][256] = {};
    // The same tables in 32 bits for widths up to 32 (the MSB-first ones as their top halves): half the cache
    // footprint, which is what the 16-byte loop is bound by.
    uint32_t m_table32[16][256] = {};
    bool m_ready = false;
};
