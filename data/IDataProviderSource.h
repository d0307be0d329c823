// SPDX-License-Identifier: GPL-3.0-or-later
// Crypto++ source over a window of a data provider.
#pragma once

#include "data/IDataProviderStore.h"

#include <cstdint>

/**
 * The source the engines construct: IDataProviderSource src(provider, start, size, true, new HashFilter(...)).
 * With pumpAll the whole window runs through the pipeline and the message end is signalled before the
 * constructor returns; the store's errors (CryptoPP::Exception) propagate out of the constructor.
 * The attachment is owned; the provider is not.
 */
class IDataProviderSource : public CryptoPP::SourceTemplate<IDataProviderStore>
{
public:
    IDataProviderSource(IDataProvider* provider, std::uint64_t start, std::uint64_t size, bool pumpAll,
                        CryptoPP::BufferedTransformation* attachment = nullptr);
};
