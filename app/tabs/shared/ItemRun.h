// SPDX-License-Identifier: GPL-3.0-or-later
// The run of a page's command over its input items: one loop for every page. The page supplies the step that
// handles one item; the loop does everything around it the same way for all (the file list and its "nothing to
// do" messages, the cancel test, the open-error lines, paced status and progress, the error list, the end
// status and the offer to show the written files). While it lives, an output written over an older file that
// another program holds waits with its status shown and ends at the run's cancel.
#pragma once

#include "app/tabs/shared/RunReport.h"
#include "platform/sys/ReplacingFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CInputSource;
class IDataProvider;

/** One input item as a step gets it. */
struct RunItem
{
    IDataProvider* data = nullptr;
    /** The window of data to work on. */
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    /** The file's path; empty for a typed buffer. */
    std::string path;
    /** The file name part of path (the name in status texts and error lines); empty for a typed buffer. */
    std::string name;
    /** The folder of path ending with '/', or the start folder for a typed buffer. */
    std::string folder;
    std::size_t index = 0;
    std::size_t count = 1;
};

/** What a step tells the loop. */
enum class ItemStep
{
    Next, ///< go on with the next item (whether this one succeeded or failed)
    Stop, ///< end the run now (a fault that would repeat for every item); the step has said why
};

class CItemRun
{
public:
    CItemRun(CInputSource& source, IRunReport& report);
    ~CItemRun();
    CItemRun(const CItemRun&) = delete;
    CItemRun& operator=(const CItemRun&) = delete;

    /** "Processing <name>..." before each named item (on by default); off for pages with texts of their own. */
    void SetItemStatus(bool on) { m_itemStatus = on; }
    /** How the loop moves the progress bar over the items. */
    enum class ItemProgress
    {
        Off,        ///< the page counts rows itself
        AfterItem,  ///< 0 first, then (index + 1) * 100 / count after each item of a list (the default)
        BeforeItem, ///< index * 100 / count before each item of a list of two or more; nothing before a single one
    };
    void SetItemProgress(ItemProgress mode) { m_itemProgress = mode; }
    /**
     * After a cancel the list's remaining files are still opened and released in turn, so that one that cannot be
     * opened is still an error line; the step is not called for them. Off by default: the loop ends at the cancel.
     */
    void SetOpenRestAfterCancel(bool on) { m_openRestAfterCancel = on; }
    /** A status every way out of the run ends at (after End's, or after Prepare's texts); none by default. */
    void SetClosingStatus(std::string text) { m_closingStatus = std::move(text); }

    /**
     * Before the first item: the source's own error (an error box), then for a Folder or ';' input the file
     * list ("Generating files list..."; a cancel during the search; "No file found. Check folder filters" or
     * "Empty file list" in a box and the status). False when there is nothing to do: everything is said.
     */
    bool Prepare();
    /** A Folder or ';' input. */
    bool IsList() const { return m_list; }
    /** Items of the run (1 for a single input); valid after Prepare. */
    std::size_t Count() const { return m_count; }

    /**
     * step over every item in order. Before each: the cancel test (see SetOpenRestAfterCancel), the list's next
     * file opened (a file that cannot be opened is an error line, and the step is not called), the cancel event
     * attached to the item's data so that a long read ends soon after a cancel, and taken off again however the
     * step ends (an exception passes on). A step's result Stop ends the loop.
     */
    void ForEach(const std::function<ItemStep(RunItem& item)>& step);

    bool IsCanceled() const;

    /** Status and progress; a page's worker passes on only the latest, so runs over many small items stay light. */
    void Status(const std::string& text)
    {
        m_status = text;
        m_report.SetStatus(text);
    }
    void Progress(int percentage) { m_report.SetProgress(percentage); }

    /** One error line: "<name>:<text>" (text alone without a name). Any trailing line break of text is dropped. */
    void AddError(std::string_view name, std::string_view text);
    /** One error line as it stands (trailing line breaks dropped). */
    void AddErrorLine(std::string_view line);
    bool HasErrors() const { return !m_errors.empty(); }
    /** The lines, each ended by "\r\n". */
    const std::string& Errors() const { return m_errors; }

    /**
     * The end of the run: "Operation Canceled" after a cancel, else progress 100 and "Operation Completed";
     * then the error box (the header and the lines) when there are errors. True when the run was not canceled.
     */
    bool End();
    /**
     * After End: when files were written, also before a cancel, asks question and on Yes shows them in folder;
     * after a cancel the question's first line is "Operation canceled". False when nothing was asked.
     */
    bool OfferFolder(const std::string& question, const std::string& folder, const std::vector<std::string>& files);

    IRunReport& Report() { return m_report; }

private:
    /** The run's cancel event on data (null: off the item attached last), so that its long reads end early. */
    void AttachCancel(IDataProvider* data);
    /** "Waiting for another program to finish writing <path>..." while an output waits; the last status after. */
    void ShowLockWait(const std::string& path, bool waiting);

    CInputSource& m_source;
    IRunReport& m_report;
    bool m_list = false;
    bool m_itemStatus = true;
    bool m_openRestAfterCancel = false;
    ItemProgress m_itemProgress = ItemProgress::AfterItem;
    std::string m_closingStatus;
    std::string m_status; ///< the last one Status showed
    int m_uncaught = 0;   ///< exceptions in flight when the run began
    std::size_t m_count = 0;
    std::string m_errors;
    IDataProvider* m_attached = nullptr;
    tessarin::sys::LockWaitScope m_lockWait;
};
