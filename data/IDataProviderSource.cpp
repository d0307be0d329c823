// SPDX-License-Identifier: GPL-3.0-or-later
// Crypto++ source over a window of a data provider.
#include "data/IDataProviderSource.h"

using CryptoPP::lword;

IDataProviderSource::IDataProviderSource(IDataProvider* provider, std::uint64_t start, std::uint64_t size, bool pumpAll,
                                         CryptoPP::BufferedTransformation* attachment)
    : CryptoPP::SourceTemplate<IDataProviderStore>(attachment)
{
    SourceInitialize(pumpAll, CryptoPP::MakeParameters("IDataProvider", provider)("Start", static_cast<lword>(start))(
                                  "Size", static_cast<lword>(size)));
}
