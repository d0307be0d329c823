// SPDX-License-Identifier: GPL-3.0-or-later
// An open, writable expandable provider, the usual output of the engines (for tests and benchmarks alike).
#pragma once

#include "data/CExpandableBufferDataProvider.h"

#include <string>

namespace tessarin::test {

struct ExpandableOutput
{
    CExpandableBufferDataProvider provider;
    ExpandableOutput()
    {
        provider.Reset(4096);
        provider.SetWritable(1);
        provider.Open();
    }
    std::string Bytes() { return std::string(reinterpret_cast<const char*>(provider.GetBuffer()), provider.GetSize()); }
};

} // namespace tessarin::test
