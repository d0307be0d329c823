// SPDX-License-Identifier: GPL-3.0-or-later
// The access list and extended attributes a new file takes over from the one it replaces.
#pragma once

#include <string>

namespace tessarin::sys {

/** Gives the open new file fd path's access list and extended attributes, and no others. */
bool CarryAttributes(int fd, const std::string& path);

} // namespace tessarin::sys
