// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/EcAlgorithmCaps.h"

namespace {

// Answers what an elliptic algorithm offers by using its id as the index of a constant table, so
// the rows must stand in the enum's order.
constexpr EcAlgorithmCapsRow kEcAlgorithmCapsTable[] = {
    // id, curve, field, sign, encrypt, PEM, key info
    {EcAlgorithm_ECDSA, 1, 1, 1, 0, 1, 1},   {EcAlgorithm_ECGDSA, 1, 1, 1, 0, 0, 1},
    {EcAlgorithm_ECNR, 1, 1, 1, 0, 1, 1},    {EcAlgorithm_ECIES, 1, 1, 0, 1, 1, 1},
    {EcAlgorithm_Ed25519, 0, 0, 1, 0, 0, 0},
};
// Stops the build when rows and ids differ in number; their order is not checked.
static_assert(sizeof(kEcAlgorithmCapsTable) / sizeof(kEcAlgorithmCapsTable[0]) == EcAlgorithm_Ed25519 + 1);

} // namespace

const EcAlgorithmCapsRow* GetEcAlgorithmCaps(unsigned id)
{
    if (id >= sizeof(kEcAlgorithmCapsTable) / sizeof(kEcAlgorithmCapsTable[0]))
        return nullptr;
    return &kEcAlgorithmCapsTable[id];
}
