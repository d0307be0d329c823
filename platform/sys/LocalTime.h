// SPDX-License-Identifier: GPL-3.0-or-later
// The local date and time, for time-stamped file names.
#pragma once

namespace tessarin::sys {

struct LocalTime
{
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

/** Now, in the local time zone. */
LocalTime GetLocalTime();

} // namespace tessarin::sys
