// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/DigitGroups.h"

namespace tessarin::sys {

// Builds the decimal text left to right, with a comma between three-digit groups.
std::string GroupDigits(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // 1234 gets its comma at i = 1, with 3 digits left; i > 0 keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace tessarin::sys
