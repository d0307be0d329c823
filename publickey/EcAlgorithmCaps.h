// SPDX-License-Identifier: GPL-3.0-or-later
// Which controls and key formats each elliptic algorithm offers.
#pragma once

#include <cstdint>

/** The elliptic algorithms, by the value the engine and the Elliptic tab exchange. */
enum EcAlgorithmId : unsigned
{
    EcAlgorithm_ECDSA = 0,
    EcAlgorithm_ECGDSA = 1,
    EcAlgorithm_ECNR = 2,
    EcAlgorithm_ECIES = 3,
    EcAlgorithm_Ed25519 = 4,
};

/** The curve field: the index of the tab's field list. ed25519 ignores it. */
enum EcField : int
{
    EcField_GFp = 0,  // "GF(p)", the library's ECP
    EcField_GF2n = 1, // "GF(2n)", the library's EC2N
};

/** One row of capabilities; every flag is 0 or 1. */
struct EcAlgorithmCapsRow
{
    int32_t id;
    int32_t curveSelectable;
    int32_t fieldSelectable;
    int32_t signSupported;
    int32_t encryptSupported;
    int32_t pemSupported;
    int32_t keyInfoSupported;
};

/**
 * The constant capability row of an algorithm.
 * @param id an EcAlgorithmId value.
 * @return the row, or nullptr when id is 5 or above. Thread-safe (constant data).
 */
const EcAlgorithmCapsRow* GetEcAlgorithmCaps(unsigned id);
