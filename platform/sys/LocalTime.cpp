// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/LocalTime.h"

#include <ctime>

namespace tessarin::sys {

// Takes the clock once, so all six fields belong to the same second; tm counts years from 1900 and
// months from 0, so 100 and 0 become 2000 and 1.
LocalTime GetLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return {static_cast<unsigned>(parts.tm_year + 1900), static_cast<unsigned>(parts.tm_mon + 1),
            static_cast<unsigned>(parts.tm_mday),        static_cast<unsigned>(parts.tm_hour),
            static_cast<unsigned>(parts.tm_min),         static_cast<unsigned>(parts.tm_sec)};
}

} // namespace tessarin::sys
