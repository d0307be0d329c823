// SPDX-License-Identifier: GPL-3.0-or-later
// The MS-BinXml names hash over a provider window.
#include "hashing/BinXmlNamesHash.h"

#include "data/EngineErrors.h"
#include "data/ProviderWindowReader.h"

std::optional<uint16_t> ComputeHash_MS_BinXml_Names_Hash(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return tessarin::engine::GuardOperation(nullptr, 0, std::optional<uint16_t>(), [&]() -> std::optional<uint16_t> {
        uint16_t h = 0;
        // A block may end between the two bytes of a unit; the low byte waits here for its partner.
        bool pending = false;
        uint8_t low = 0;
        const bool complete = ForEachWindowBlock(provider, start, size, [&](const uint8_t* data, size_t length) {
            size_t i = 0;
            if (pending && length > 0) {
                h = static_cast<uint16_t>(h * 63u + (low | (data[0] << 8)));
                pending = false;
                i = 1;
            }
            for (; i + 1 < length; i += 2)
                h = static_cast<uint16_t>(h * 63u + (data[i] | (data[i + 1] << 8)));
            if (i < length) {
                low = data[i];
                pending = true;
            }
        });
        if (!complete)
            return std::nullopt;
        if (pending)
            h = static_cast<uint16_t>(h * 63u + low);
        return h;
    });
}
