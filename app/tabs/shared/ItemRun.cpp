// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/shared/ItemRun.h"

#include "app/CInputSource.h"
#include "data/IDataProvider.h"
#include "framework/CWideStringBuffer.h"
#include "framework/PathUtils.h"
#include "platform/sys/Event.h"

#include <exception>

namespace {

// Drives one operation over a page's input, either a single provider or a list of files, and keeps
// status, progress, cancellation and collected errors in step with it. Prepare comes first and
// settles the item count; ForEach then opens the items one at a time and hands them to the
// caller's step; End reports the outcome, and OfferFolder can follow to show the files made. The
// report's cancel event is shared throughout: it is polled between items and attached to the
// current provider. Errors of single items are gathered as lines and shown together by End.
std::string_view WithoutLineEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

/** A list's file, released when its item is done. */
struct ReleaseProvider
{
    void operator()(IDataProvider* provider) const
    {
        if (provider)
            provider->Release();
    }
};

} // namespace

// The count of exceptions in flight is kept for the destructor to compare with. The lock-wait
// callback captures this, so the run must stay at the same address while m_lockWait exists.
CItemRun::CItemRun(CInputSource& source, IRunReport& report)
    : m_source(source), m_report(report), m_uncaught(std::uncaught_exceptions()),
      m_lockWait(&report.CancelEvent(), [this](const std::string& path, bool waiting) { ShowLockWait(path, waiting); })
{}

CItemRun::~CItemRun()
{
    // An exception on its way out goes on as it is: nothing more is said to the page then.
    if (m_closingStatus.empty() || std::uncaught_exceptions() > m_uncaught)
        return;
    // Destructors are noexcept by default, so an exception escaping from Status would end the
    // program.
    try {
        Status(m_closingStatus);
    } catch (...) {
    }
}

bool CItemRun::IsCanceled() const
{
    return m_report.CancelEvent().IsSet();
}

bool CItemRun::Prepare()
{
    if (!m_source.GetErrorText().empty()) {
        m_report.ShowMessage(m_source.GetErrorText(), RunMessage::Error);
        return false;
    }
    m_list = IsMultiFileType(m_source.GetInputType());
    if (!m_list) {
        m_count = 1;
        // A single input is used as it is. A missing provider returns false without a message
        // here.
        return m_source.GetProvider() != nullptr;
    }
    Status("Generating files list...");
    int stopped = 0;
    const int found = m_source.BuildFileList(&m_report.CancelEvent(), stopped);
    // Checked before the empty-list case, so a cancelled search is not reported as having found no
    // files.
    if (stopped || IsCanceled()) {
        Status("Operation Canceled");
        return false;
    }
    if (!found) {
        const bool folder = m_source.GetInputType() == InputType_Folder;
        m_report.ShowMessage(folder ? "No file found. Check folder filters" : "Empty file list", RunMessage::Error);
        Status(folder ? "No files found. Check folder filters" : "Empty file list");
        return false;
    }
    m_count = m_source.GetItemCount();
    return true;
}

void CItemRun::ForEach(const std::function<ItemStep(RunItem& item)>& step)
{
    // In this mode the first report would otherwise come only after the first item is finished.
    if (m_itemProgress == ItemProgress::AfterItem)
        Progress(0);
    for (std::size_t index = 0; index < m_count; ++index) {
        const bool canceled = IsCanceled();
        // After a cancel the loop normally ends. With m_openRestAfterCancel a list goes on, so
        // files that cannot be opened are still added to the errors, but step is no longer called.
        if (canceled && !(m_list && m_openRestAfterCancel))
            break;
        if (canceled) {
            // Opened only to learn whether it can be, and released at once.
            std::unique_ptr<IDataProvider, ReleaseProvider> rest(m_source.OpenNextFile());
            if (!rest)
                AddErrorLine(m_source.GetErrorText());
            continue;
        }
        // Counts the finished items: with four items this shows 0, 25, 50 and 75, while AfterItem
        // gives 25, 50, 75 and 100. A lone item is left out.
        if (m_itemProgress == ItemProgress::BeforeItem && m_count > 1)
            Progress(static_cast<int>(index * 100 / m_count));
        RunItem item;
        item.index = index;
        item.count = m_count;
        std::unique_ptr<IDataProvider, ReleaseProvider> owned;
        if (m_list) {
            owned.reset(m_source.OpenNextFile());
            if (!owned) {
                // A file that does not open costs one error line, not the run; the next item
                // follows without step being called for this one.
                AddErrorLine(m_source.GetErrorText());
                continue;
            }
            item.data = owned.get();
            item.size = item.data->GetSize();
        } else {
            item.data = m_source.GetProvider();
            // Custom input limits the step to the chosen window; other types take the provider's
            // whole size.
            if (m_source.GetInputType() == InputType_Custom) {
                item.start = m_source.GetOffset();
                item.size = m_source.GetLength();
            } else {
                item.size = item.data->GetSize();
            }
        }
        item.path = ProviderFilePath(item.data);
        item.name = std::string(GetFileNamePart(item.path));
        // A path without a directory part falls back to the application's folder, so item.folder
        // can be joined with a file name in either case.
        if (!GetDirectoryPart(item.path, item.folder))
            item.folder = GetApplicationDirectory();
        AppendBackslash(item.folder);
        // Off again before the list's file is released, also when the step throws: the event dies with the run.
        AttachCancel(item.data);
        // Declared after owned and therefore destroyed before it, which detaches the event while
        // the provider still exists. This holds for Stop and for exceptions too.
        struct Detach
        {
            CItemRun& run;
            ~Detach() { run.AttachCancel(nullptr); }
        } detach{*this};
        if (m_itemStatus && !item.name.empty())
            Status("Processing " + item.name + "...");
        if (step(item) == ItemStep::Stop)
            break;
        if (m_itemProgress == ItemProgress::AfterItem && m_count > 1)
            Progress(static_cast<int>((index + 1) * 100 / m_count));
    }
}

void CItemRun::AttachCancel(IDataProvider* data)
{
    // The previous provider is detached first, so at most one holds the event. Passing null just
    // detaches.
    if (m_attached)
        m_attached->SetCancelEvent(nullptr);
    m_attached = data;
    if (m_attached)
        m_attached->SetCancelEvent(&m_report.CancelEvent());
}

void CItemRun::ShowLockWait(const std::string& path, bool waiting)
{
    if (waiting)
        m_report.SetStatus("Waiting for another program to finish writing " + path + "...");
    else if (!m_status.empty() && !IsCanceled())
        m_report.SetStatus(m_status); // a cancel has its own text
}

// Name and text share one line: "a.bin" and "Read error" give "a.bin:Read error". An empty name
// leaves out the colon as well.
void CItemRun::AddError(std::string_view name, std::string_view text)
{
    if (!name.empty()) {
        m_errors.append(name);
        m_errors += ':';
    }
    AddErrorLine(text);
}

void CItemRun::AddErrorLine(std::string_view line)
{
    // Line ends already in the text are stripped first, so each entry ends in exactly one,
    // whatever its source supplied.
    m_errors.append(WithoutLineEnd(line));
    m_errors += "\r\n";
}

bool CItemRun::End()
{
    const bool canceled = IsCanceled();
    if (canceled) {
        Status("Operation Canceled");
    } else {
        Progress(100);
        Status("Operation Completed");
    }
    // Shown after a cancel too, since items handled before it may have failed.
    if (!m_errors.empty()) {
        CWideStringBuffer message;
        message.Append(m_errors);
        message.PrependErrorHeader();
        m_report.ShowMessage(message.Text(), RunMessage::Error);
    }
    // Tells completed from cancelled only; a run with item errors still returns true.
    return !canceled;
}

bool CItemRun::OfferFolder(const std::string& question, const std::string& folder,
                           const std::vector<std::string>& files)
{
    if (files.empty())
        return false;
    // What was made before a Cancel stays reachable; the question does not call the run completed.
    std::string text = question;
    if (IsCanceled()) {
        const std::size_t lineEnd = text.find("\r\n");
        // Just the first line is replaced: "Done\r\nOpen it?" becomes "Operation canceled\r\nOpen
        // it?". A question of one line is kept whole below the new one.
        text = "Operation canceled" + (lineEnd == std::string::npos ? "\r\n" + text : text.substr(lineEnd));
    }
    if (m_report.ShowMessage(text, RunMessage::Question))
        m_report.ShowFilesInFolder(folder, files);
    // True means the question was asked, whatever the answer; false means there were no files to
    // offer.
    return true;
}
