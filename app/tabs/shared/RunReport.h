// SPDX-License-Identifier: GPL-3.0-or-later
// How a page's run reaches its page: one interface for every page. A page's own results (list cells, a result
// box) come through a report that derives from it; the window side answers on the GUI thread, tests record.
#pragma once

#include <string>
#include <vector>

namespace tessarin::sys {
class Event;
}

/** The message boxes a run may show. */
enum class RunMessage
{
    Error,
    Information,
    Question,            ///< Yes/No
    InformationQuestion, ///< Yes/No with the information look (a success that offers a next step)
};

/** Called on the worker's thread; every call returns once the page has taken it (or has gone). */
class IRunReport
{
public:
    virtual ~IRunReport() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetProgress(int percentage) = 0;
    /** A message box; the run waits while it is shown. True for Yes (and for the other kinds once closed). */
    virtual bool ShowMessage(const std::string& text, RunMessage kind) = 0;
    /** The file manager at folder with files selected (after the user asked for it). */
    virtual void ShowFilesInFolder(const std::string& folder, const std::vector<std::string>& files) = 0;
    /** The run's cancel event (polled, never waited on). */
    virtual const tessarin::sys::Event& CancelEvent() const = 0;
};
