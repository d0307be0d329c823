// SPDX-License-Identifier: GPL-3.0-or-later
// What a working page needs of the window that holds it while its worker runs.
#pragma once

#include <string>

class IWorkingPageHost
{
public:
    virtual ~IWorkingPageHost() = default;
    /** Any thread. Text of the status bar's first part. */
    virtual void SetStatusText(const std::string& text) = 0;
    /** Any thread. The progress bar's position (0 to 100); a value equal to the last one is not sent again. */
    virtual void SetProgress(int percentage) = 0;
};
