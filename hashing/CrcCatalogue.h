// SPDX-License-Identifier: GPL-3.0-or-later
// The parametrised CRC model and the constant catalogue of the 111 named models.
#pragma once

#include <cstddef>
#include <cstdint>

/** One CRC model in the usual parametrised form. Also carries the user's "CRC Custom" model. */
struct CrcParameters
{
    char name[128];  ///< NUL-terminated; not used by the engine
    uint32_t width;  ///< register width in bits; the engine accepts 1 to 64
    uint64_t poly;   ///< generator polynomial, MSB-first, without the x^width term
    uint64_t init;   ///< register before the first byte, unreflected
    bool refin;      ///< input bytes are taken least significant bit first
    bool refout;     ///< the final register is bit-reversed over the width before xorout
    uint64_t xorout; ///< XORed into the final register
};

/** One row of the catalogue. */
struct CrcCatalogueEntry
{
    uint32_t id;              ///< 0 to 110, equal to the row's index
    uint64_t check;           ///< the model's CRC of the ASCII text "123456789"
    CrcParameters parameters; ///< the model
};

inline constexpr size_t CrcCatalogueCount = 111;

/**
 * The named models, ordered by width and then by name. The entry with id N serves the hash table row with
 * id 40 + N. Names are persisted nowhere but kept exactly as published. Constant; read from any thread.
 */
extern const CrcCatalogueEntry CrcCatalogue[CrcCatalogueCount];
