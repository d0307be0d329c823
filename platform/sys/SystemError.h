// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of failed system calls.
#pragma once

#include <string>

namespace tessarin::sys {

/** The system's text for an errno value (strerror), thread-safe. */
std::string SystemErrorText(int errorNumber);

} // namespace tessarin::sys
