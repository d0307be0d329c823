// SPDX-License-Identifier: GPL-3.0-or-later
// The id lists that the options select when "SelectedHashes" or "SelectedCiphers" is empty.
#include "app/COptions.h"

#include "cipher/CipherTable.h"
#include "hashing/HashAlgorithmTable.h"

std::vector<uint32_t> AllHashRowIds()
{
    std::vector<uint32_t> ids;
    ids.reserve(HashAlgorithmCount);
    for (const HashAlgorithmEntry& row : HashAlgorithmTable)
        ids.push_back(row.id);
    return ids;
}

std::vector<uint32_t> AllCipherRowIds()
{
    std::vector<uint32_t> ids;
    ids.reserve(CipherTableSize);
    for (const CipherTableRow& row : CipherTable)
        ids.push_back(row.id);
    return ids;
}
