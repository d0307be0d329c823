// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's services to the tab pages.
#pragma once

#include "app/CInputSource.h"
#include "framework/InputType.h"
#include "framework/ui/IWorkingPageHost.h"

#include <memory>
#include <string>

class COptions;
class IDataProvider;

/**
 * What a page may ask of the main window. The operations marked "GUI thread" read or change widgets,
 * histories or options and must be called there: a page's command calls them when it starts, before its
 * worker runs (the snapshot). SetStatusText and SetProgress (IWorkingPageHost) may be called from any thread;
 * a worker reaches them through its CWorker, which drops them once the page has gone.
 */
class ITabHost : public IWorkingPageHost
{
public:
    virtual ~ITabHost() = default;

    /** GUI thread. The options object; a worker gets a copy from its command, never this one. */
    virtual COptions* GetOptions() = 0;
    /** The ini file of the program. Any thread (it does not change). */
    virtual std::string GetIniFilePath() = 0;
    /** GUI thread. The current input type. */
    virtual InputType GetInputType() = 0;
    /** GUI thread. Bytes of the input text. */
    virtual int GetInputTextLength() = 0;
    /**
     * GUI thread. The input text: it is added to the history of its type (File, Folder, Hex Buffer, the
     * string history for both string types), then one trailing line feed and one trailing carriage return
     * are removed.
     */
    virtual std::string GetInputText() = 0;
    /** Hook for an embedding host's own input (type 5); this program answers "NotImplemented" and 0. */
    virtual int GetCustomInput(CInputSource& source) = 0;
    /** GUI thread. State of the "Include Subdirectories" button. */
    virtual int IsIncludeSubdirectoriesChecked() = 0;

    /**
     * GUI thread. The input of one command, from the current input type and text (a Folder input also stores
     * the state of "Include Subdirectories" into the options). Never null; test its error text first.
     */
    virtual std::unique_ptr<CInputSource> CreateInputSource() = 0;
    /** The file name of a file provider's path (after its last '/'); 0 when there is none. Any thread. */
    virtual int GetSourceShortName(IDataProvider* source, std::string& out);
    /** A file provider's path, an empty text for memory providers; 1. Any thread. */
    virtual int GetSourcePath(IDataProvider* source, std::string& out);

    static bool IsMultiFileType(int type) { return ::IsMultiFileType(type); }
    static bool IsFileType(int type) { return ::IsFileType(type); }
};

/** The input text as a command takes it: without one trailing line feed, then one trailing carriage return. */
std::string TrimInputLineBreak(std::string text);
