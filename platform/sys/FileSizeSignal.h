// SPDX-License-Identifier: GPL-3.0-or-later
// Under a file-size limit (ulimit -f) a write past it sends SIGXFSZ, whose default action ends the program with no
// word. Caught by a handler that does nothing, the write fails with "File too large" (EFBIG) and the page says so,
// naming the output. A handler rather than SIG_IGN: exec resets a handler to the default action but keeps an ignored
// signal ignored, so the programs started from here still stop at their own limit.
#pragma once

namespace tessarin::sys {

/** Installs the do-nothing SIGXFSZ handler for the whole process; call once at the start. */
void CatchFileSizeSignal();

} // namespace tessarin::sys
