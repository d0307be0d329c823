// SPDX-License-Identifier: GPL-3.0-or-later
// Files that never show under a name: a scratch file for data on its way elsewhere.
#pragma once

#include <string>

namespace tessarin::sys {

/** The folder for temporary files: $TMPDIR when it names a folder, else /tmp; it ends with '/'. */
std::string GetTempFolder();

/**
 * A read-write scratch file in GetTempFolder(): made by mkstemp (mode 0600) and removed from the folder at
 * once, so no other process can find it by name; it vanishes when the descriptor is closed. Returns the
 * descriptor (the caller closes it), or -1 with the reason in errorText (when given).
 */
int CreateScratchFile(std::string* errorText = nullptr);

} // namespace tessarin::sys
