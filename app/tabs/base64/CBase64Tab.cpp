// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/base64/CBase64Tab.h"

#include "app/CInputSource.h"
#include "app/COptions.h"
#include "app/tabs/shared/TabHelpers.h"
#include "app/tabs/shared/WorkerRunReport.h"
#include "framework/ui/PathCompleter.h"
#include "framework/ui/ShellDialogs.h"
#include "platform/ui/Messages.h"
#include "resources/ResourceIds.h"
#include "resources/pages/Base64PageIds.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kMargin = 5;
constexpr int kGap = 4;

// In place: the text may be tens of megabytes.
std::string WithLineFeeds(std::string text)
{
    // kept never runs ahead of i, so a character is not overwritten before it has been read.
    // "a\r\nb" shrinks from 4 characters to 3, while a '\r' without a following '\n' stays.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        text[kept++] = text[i];
    }
    text.resize(kept);
    return text;
}

} // namespace

/**
 * The page's answers to its worker. The page may end while the worker runs: it is reached only inside
 * CWorker's OnGui and Post, which skip a page that has gone.
 */
class CBase64Tab::WorkerReport final : public CWorkerRunReportOf<IBase64Report>
{
public:
    WorkerReport(CBase64Tab* page, CWorker& worker) : CWorkerRunReportOf(worker), m_page(page) {}

    bool ShowMessage(const std::string& text, RunMessage kind) override
    {
        // The flag only goes from false to true, so an information box after an error doesn't
        // clear it. StartCommand reads it once Base64Worker has returned.
        m_shownError = m_shownError || kind == RunMessage::Error;
        return CWorkerRunReportOf::ShowMessage(text, kind);
    }
    void SetWaitCursor(bool on) override
    {
        // The lambda copies the page pointer and the flag instead of capturing this, because the
        // report is a local of the worker's function and may be gone when the call runs.
        Worker().Post([page = m_page, on] { page->SetWaitCursor(on); });
    }
    // The page's texts end their lines with "\r\n"; the box wants one line feed.
    void ShowResult(std::string text) override
    {
        // The line ends are converted before the call is handed to the GUI, which keeps that pass
        // over a large text off its thread. The lambda is mutable because moving from a const
        // capture would copy the text.
        Worker().OnGui([page = m_page, shown = WithLineFeeds(std::move(text))]() mutable {
            page->SetDlgItemText(IDC_BASE64_RESULT, std::move(shown));
        });
    }

    bool ShownError() const { return m_shownError; }

private:
    CBase64Tab* m_page;
    bool m_shownError = false;
};

bool CBase64Tab::OnInitDialog()
{
    const COptions* options = GetHost()->GetOptions();
    // Only the choice between buffer and file is restored; the choice for list inputs is not
    // stored and starts at "next to input".
    CheckDlgButton(options->Base64OutputMode != 0 ? IDC_BASE64_OUTPUT_FILE : IDC_BASE64_OUTPUT_BUFFER, true);
    CheckDlgButton(IDC_BASE64_URL_MODE, options->Base64UrlMode != 0);
    CheckDlgButton(IDC_BASE64_NEXT_TO_INPUT, true);

    auto* combo = GetDlgItemAs<QComboBox>(IDC_BASE64_OUTPUT);
    const std::string ini = GetHost()->GetIniFilePath();
    m_outputCombo = std::make_unique<CComboBoxControl>(combo, nullptr);
    // Both histories work on the same combo under separate keys, and ShownHistory tells which of
    // them currently applies.
    m_fileHistory = std::make_unique<CHistoryComboBox>(combo, ini, "Base64OutputFileHistory");
    m_dirHistory = std::make_unique<CHistoryComboBox>(combo, ini, "Base64OutputDirHistory");
    m_fileHistory->LoadAndRefill();
    if (combo) {
        // Paths complete from the file system.
        auto* model = new QFileSystemModel(combo);
        model->setRootPath("/");
        SetPathCompleter(combo, model);
        // Typed text is not added to the list by Enter; entries come through the history when a
        // command starts.
        combo->setInsertPolicy(QComboBox::NoInsert);
    }

    SetButtonIcon(IDC_BASE64_ENCODE, IDI_BASE64_ENCODE, 16, 16);
    SetButtonIcon(IDC_BASE64_DECODE, IDI_BASE64_DECODE, 16, 16);
    SetButtonIcon(IDC_BASE64_CANCEL, IDI_CANCEL, 16, 16);
    EnableDlgItem(IDC_BASE64_CANCEL, false);

    // The list-input radios take the single-input ones' place: 1329 on "File", 1330 10 pixels below it.
    QWidget* file = GetDlgItem(IDC_BASE64_OUTPUT_FILE);
    QWidget* nextTo = GetDlgItem(IDC_BASE64_NEXT_TO_INPUT);
    QWidget* single = GetDlgItem(IDC_BASE64_SINGLE_FOLDER);
    // bottom() is the last row inside the widget, hence the + 1: a "File" radio at y 20 with
    // height 20 has bottom 39, so the second radio goes to y 50. Its width is fitted to its text
    // because OnSize places the combo after its right edge.
    if (file && nextTo && single) {
        nextTo->move(file->pos());
        single->move(file->x(), file->geometry().bottom() + 1 + 10);
        single->resize(single->sizeHint().width(), single->height());
    }

    InstallEditSelectAll(*this, IDC_BASE64_RESULT);
    // SetListInput is called directly, not through OnInputTypeChanged, which would skip a single
    // input as "no change" and leave the visibility and layout unset.
    m_listInput = false;
    SetListInput(IsMultiFileType(GetHost()->GetInputType()));
    return true;
}

bool CBase64Tab::OnClose()
{
    COptions* options = GetHost()->GetOptions();
    options->Base64OutputMode = IsDlgButtonChecked(IDC_BASE64_OUTPUT_FILE) ? 1 : 0;
    options->Base64UrlMode = IsDlgButtonChecked(IDC_BASE64_URL_MODE) ? 1 : 0;
    // The histories were saved by the commands that added to them.
    m_fileHistory.reset();
    m_dirHistory.reset();
    m_outputCombo.reset();
    return true;
}

void CBase64Tab::OnInputTypeChanged(InputType type)
{
    const bool list = IsMultiFileType(type);
    // A change within the same kind of input keeps the output text, which SetListInput would
    // clear. Without a window there is nothing to switch, and OnInitDialog asks the host for the
    // type itself.
    if (list != m_listInput && GetWindow())
        SetListInput(list);
}

void CBase64Tab::SetListInput(bool list)
{
    // This has to be set first: ShownHistory and OnSize below both read it.
    m_listInput = list;
    for (int id : {IDC_BASE64_OUTPUT_FILE, IDC_BASE64_OUTPUT_BUFFER, IDC_BASE64_RESULT})
        ShowDlgItem(id, !list);
    for (int id : {IDC_BASE64_NEXT_TO_INPUT, IDC_BASE64_SINGLE_FOLDER})
        ShowDlgItem(id, list);
    // The text is emptied along with the list, since a file path left in the combo would be read
    // as a folder after the switch, and the reverse.
    if (auto* combo = GetDlgItemAs<QComboBox>(IDC_BASE64_OUTPUT)) {
        combo->clear();
        combo->setEditText(QString());
    }
    if (CHistoryComboBox* history = ShownHistory())
        history->LoadAndRefill();
    // The combo and its browse button sit on a different row for each kind of input, and the
    // window's size has not changed, so the layout is run by hand.
    if (GetWindow())
        OnSize(0, GetWindow()->size());
}

CHistoryComboBox* CBase64Tab::ShownHistory() const
{
    // Null before OnInitDialog and after OnClose, so callers test the result.
    return m_listInput ? m_dirHistory.get() : m_fileHistory.get();
}

int CBase64Tab::GetOutputMode() const
{
    // With neither list radio checked this gives OutputMode_Buffer, which Base64Worker turns into
    // OutputMode_NextToInput for a list.
    if (m_listInput)
        return IsDlgButtonChecked(IDC_BASE64_SINGLE_FOLDER)   ? OutputMode_SingleFolder
               : IsDlgButtonChecked(IDC_BASE64_NEXT_TO_INPUT) ? OutputMode_NextToInput
                                                              : OutputMode_Buffer;
    return IsDlgButtonChecked(IDC_BASE64_OUTPUT_FILE) ? OutputMode_File : OutputMode_Buffer;
}

void CBase64Tab::OnCommand(int id, int code)
{
    if (code == tessarin::ui::BN_CLICKED) {
        switch (id) {
        case IDC_BASE64_ENCODE:
            StartCommand(true);
            return;
        case IDC_BASE64_DECODE:
            StartCommand(false);
            return;
        case IDC_BASE64_OUTPUT_BROWSE:
            Browse();
            return;
        case IDC_BASE64_CANCEL:
            RequestCancel();
            return;
        default:
            break;
        }
    }
    CDialogBase::OnCommand(id, code);
}

void CBase64Tab::StartCommand(bool encode)
{
    if (IsWorkerRunning())
        return;
    // Everything the run needs is copied from the controls here, on the GUI thread. The worker
    // gets its own copy, so edits made during the run don't affect it.
    Base64Request request;
    request.encode = encode;
    request.urlMode = IsDlgButtonChecked(IDC_BASE64_URL_MODE);
    request.outputMode = GetOutputMode();
    request.outputText = GetDlgItemText(IDC_BASE64_OUTPUT);
    request.showMessageBoxOnSuccess = GetHost()->GetOptions()->ShowMessageBoxOnSuccess != 0;
    // Clears the previous result, so that a run that fails or writes files doesn't leave old text
    // in the box.
    SetDlgItemText(IDC_BASE64_RESULT, std::string());

    std::shared_ptr<CInputSource> source = GetHost()->CreateInputSource();
    // A source with an error adds nothing to the history, but the worker is still started.
    // Otherwise the text is saved before the run, whatever its outcome and also for buffer output.
    if (source->GetErrorText().empty()) {
        if (CHistoryComboBox* history = ShownHistory()) {
            history->AddCurrentText();
            history->Save();
        }
    }
    // Capturing the shared pointer by value keeps the source alive for the whole run, as
    // Base64Worker only takes a reference to it.
    StartWorker([page = this, request, source](CWorker& worker) {
        WorkerReport report(page, worker);
        Base64Worker(request, *source, report);
        // The run's errors were shown in their boxes already.
        if (report.ShownError())
            worker.Fail();
    });
}

void CBase64Tab::Browse()
{
    auto* combo = GetDlgItemAs<QComboBox>(IDC_BASE64_OUTPUT);
    if (!combo)
        return;
    // Has to be balanced by the call at the end, so a new early return between the two would leave
    // the count raised.
    ChangeBusyCount(true);
    if (m_listInput) {
        BrowseFolderForEdit(GetWindow(), combo->lineEdit());
    } else {
        tessarin::ui::FileDialogRequest request;
        request.owner = GetWindow();
        request.title = "Select File";
        request.filters = {{"All", "*.*"}};
        std::vector<std::string> files;
        // A canceled dialog leaves the combo's text as it was.
        if (ShowOpenFileDialog(request, files) && !files.empty())
            m_outputCombo->SetText(files.front());
    }
    ChangeBusyCount(false);
}

void CBase64Tab::OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos)
{
    auto* combo = GetDlgItemAs<QComboBox>(IDC_BASE64_OUTPUT);
    if (paths.empty() || !combo || !combo->isVisible())
        return;
    // geometry() is in the coordinates of the combo's parent, and pos is compared with it
    // unconverted.
    if (combo->geometry().contains(pos))
        m_outputCombo->SetText(paths.front());
}

void CBase64Tab::SetCommandsEnabled(bool enabled)
{
    EnableDlgItem(IDC_BASE64_ENCODE, enabled);
    EnableDlgItem(IDC_BASE64_DECODE, enabled);
    // Only a list can be stopped between its files.
    EnableDlgItem(IDC_BASE64_CANCEL, !enabled && m_listInput);
}

void CBase64Tab::OnSize(int, QSize size)
{
    // Below 300 by 150 pixels the layout stops shrinking, and the controls keep the places they
    // have at that size.
    const QSize client = size.expandedTo(QSize(300, 150));
    QWidget* encode = GetDlgItem(IDC_BASE64_ENCODE);
    QWidget* decode = GetDlgItem(IDC_BASE64_DECODE);
    QWidget* cancel = GetDlgItem(IDC_BASE64_CANCEL);
    QWidget* url = GetDlgItem(IDC_BASE64_URL_MODE);
    QWidget* group = GetDlgItem(IDC_BASE64_OUTPUT_GROUP);
    QWidget* browse = GetDlgItem(IDC_BASE64_OUTPUT_BROWSE);
    QWidget* combo = GetDlgItem(IDC_BASE64_OUTPUT);
    QWidget* result = GetDlgItem(IDC_BASE64_RESULT);
    QWidget* single = GetDlgItem(IDC_BASE64_SINGLE_FOLDER);
    QWidget* file = GetDlgItem(IDC_BASE64_OUTPUT_FILE);
    // All controls are looked up before the first is moved, so a missing one leaves the layout
    // untouched instead of half done.
    if (!encode || !decode || !cancel || !url || !group || !browse || !combo || !result || !single || !file)
        return;

    // The commands at the bottom right, the URL check box at the bottom left.
    const int buttonsTop = client.height() - kMargin - cancel->height();
    int right = client.width() - kMargin;
    // Placed from right to left: at a client width of 400 the first right edge is 395, an 80 pixel
    // Cancel goes to x 315, and the next button ends at 310.
    for (QWidget* button : {cancel, decode, encode}) {
        button->move(right - button->width(), buttonsTop);
        right -= button->width() + kMargin;
    }
    url->move(kMargin, buttonsTop + (cancel->height() - url->height()) / 2);

    // The group takes the rest; the "..." button keeps to its right edge, the combo and the box stretch to it.
    group->setGeometry(group->x(), group->y(), std::max(50, client.width() - 2 * group->x()),
                       std::max(50, buttonsTop - kMargin - group->y()));
    // Read after the group got its new geometry; the browse button and the result box are both
    // aligned to this edge.
    const int inner = group->geometry().right() - 2 * kMargin;
    browse->move(inner - browse->width(), browse->y());
    if (m_listInput) {
        // The combo starts 8 pixels after the folder radio and is centered on that radio's row.
        const int left = single->geometry().right() + 1 + 2 * kGap;
        const int top = single->y() + (single->height() - combo->height()) / 2;
        combo->setGeometry(left, top, std::max(20, browse->x() - kGap - left), combo->height());
        browse->move(browse->x(), top + (combo->height() - browse->height()) / 2);
    } else {
        // Centers the combo on the "File" row: with the radio at y 20 and height 20, a combo 26
        // high goes to y 17.
        const int top = file->y() + (file->height() - combo->height()) / 2;
        combo->setGeometry(result->x(), top, std::max(20, browse->x() - kGap - result->x()), combo->height());
        browse->move(browse->x(), top + (combo->height() - browse->height()) / 2);
    }
    // The + 1 makes the box's last column fall on inner, since a width counts both end columns.
    // The minimum of 20 keeps the size positive when little room is left.
    result->setGeometry(result->x(), result->y(), std::max(20, inner + 1 - result->x()),
                        std::max(20, group->geometry().bottom() - kMargin - result->y()));
    // Each completed layout drops the selection in the combo's edit field, including one the user
    // made.
    if (auto* box = qobject_cast<QComboBox*>(combo); box && box->lineEdit())
        box->lineEdit()->deselect();
}
