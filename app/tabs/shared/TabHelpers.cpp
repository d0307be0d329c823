// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/shared/TabHelpers.h"

#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CDialogBase.h"
#include "framework/ui/CReportListView.h"
#include "framework/ui/PathCompleter.h"
#include "framework/ui/ShellDialogs.h"
#include "platform/sys/Directory.h"
#include "platform/sys/TextCodec.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/ReportTableView.h"
#include "platform/ui/Shell.h"

#include <QComboBox>
#include <QEvent>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <utility>

using tessarin::ui::Dispatcher;

namespace {

// The engines' error texts live in 1024-byte buffers: what is shown of them keeps the terminator's place.
constexpr std::size_t kEngineTextShown = 1023;

// Fills in the title, the filters and, for an output, mustExist; the owner is left to the caller,
// which must set it before showing the dialog.
tessarin::ui::FileDialogRequest PickFileRequest(PickFileFilter filter)
{
    tessarin::ui::FileDialogRequest request;
    request.title = "Select File";
    switch (filter) {
    case PickFileFilter::KeyFile:
        request.filters = {{"Bin,Hex,Txt,Pem", "*.bin;*.hex;*.txt;*.pem"}, {"All", "*.*"}};
        break;
    case PickFileFilter::SignatureFile:
        request.filters = {{"Sig", "*.sig"}, {"All", "*.*"}};
        break;
    case PickFileFilter::OutputFile:
        request.filters = {{"All", "*.*"}};
        // The other kinds keep the request's default here; an output may name a file that does not
        // exist yet.
        request.mustExist = false;
        break;
    }
    return request;
}

// Lives as a child of the edit it watches, so it goes with it.
class SelectAllFilter final : public QObject
{
public:
    explicit SelectAllFilter(QPlainTextEdit* edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type test has to come before the cast, as only key events are QKeyEvent objects.
        // Returning true ends the event here, so the edit does not handle the same key again;
        // everything else goes on as usual.
        if (watched == m_edit && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
            m_edit->selectAll();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit* m_edit;
};

} // namespace

void PickFileIntoEdit(CDialogBase& dialog, PickFileFilter filter, int editId)
{
    tessarin::ui::FileDialogRequest request = PickFileRequest(filter);
    request.owner = dialog.GetWindow();
    std::vector<std::string> files;
    // The empty test guards front(); only the first path is used.
    if (ShowOpenFileDialog(request, files) && !files.empty())
        dialog.SetDlgItemText(editId, files.front());
}

// "Decryption failed" with the engine text "bad tag" gives "Decryption failed: bad tag". The null
// test comes before engineText is read, and the separator is added only once there is something to
// follow it, so no message ends in a bare ": ".
std::string EngineErrorText(std::string_view message, const char* engineText)
{
    std::string text(message);
    if (engineText == nullptr)
        return text;
    const std::string_view shown = Utf8Prefix(engineText, kEngineTextShown);
    if (shown.empty())
        return text;
    text += ": ";
    text += shown;
    return text;
}

void ReportEngineError(CDialogBase& dialog, std::string_view message, const char* engineText)
{
    dialog.ShowError(EngineErrorText(message, engineText));
}

std::string FileOpenErrorText(std::string_view path, bool forWriting)
{
    std::string text = "Error opening file ";
    text += path;
    if (forWriting)
        text += " for writing";
    return text;
}

void ReportFileOpenError(CDialogBase& dialog, std::string_view path, bool forWriting)
{
    dialog.ShowError(FileOpenErrorText(path, forWriting));
}

std::vector<std::uint8_t> TypedTextToBytes(int kind, std::string_view text)
{
    switch (kind) {
    case TypedHexBuffer:
        return HexTextToBytes(text);
    case TypedAsciiString:
        // The braces hold two iterators, which selects the range constructor: the bytes are copied
        // as they stand, not made into a list of two elements.
        return {text.begin(), text.end()};
    case TypedUnicodeString: {
        // The edit's text is UTF-8, so it is converted to UTF-16 first and then laid out low byte
        // first: "é" arrives as C3 A9 and leaves as E9 00.
        const std::string bytes = tessarin::sys::StringToUtf16LeBytes(tessarin::sys::Utf8ToUtf16(text));
        return {bytes.begin(), bytes.end()};
    }
    default:
        return {};
    }
}

std::vector<std::uint8_t> ReadTypedBuffer(const CComboBoxControl& typeCombo, const CDialogBase& dialog, int editId)
{
    // Index and text are read together on the GUI thread, so that they belong to one moment.
    std::pair<int, std::string> typed = Dispatcher::Invoke(
        dialog.GetLifeToken(), [&] { return std::make_pair(typeCombo.GetSelection(), dialog.GetDlgItemText(editId)); },
        std::make_pair(-1, std::string()));
    // The fallback pair has index -1, which matches no kind, so it gives an empty result just as a
    // combo without a selection does. Callers cannot tell either from an empty edit.
    return TypedTextToBytes(typed.first, typed.second);
}

void InstallEditSelectAll(CDialogBase& dialog, int editId)
{
    // A read-only box (a TextView) answers Ctrl+A itself.
    if (auto* edit = dialog.GetDlgItemAs<QPlainTextEdit>(editId))
        edit->installEventFilter(new SelectAllFilter(edit));
}

void InstallPathCompletion(CDialogBase& dialog, std::initializer_list<int> editIds)
{
    QWidget* window = dialog.GetWindow();
    if (!window)
        return;
    // The window owns the model, so the model outlives this call and goes with the window; the
    // completers must not delete it.
    auto* model = new QFileSystemModel(window);
    // A QFileSystemModel loads nothing until it has a root path; "/" lets absolute paths complete
    // from the top.
    model->setRootPath("/");
    for (int id : editIds)
        if (QWidget* field = dialog.GetDlgItem(id))
            SetPathCompleter(field, model);
}

std::string OpenFolderAndSelectFiles(const std::string& folder, const std::vector<std::string>& files)
{
    if (!tessarin::sys::IsDirectory(folder))
        return "Cannot open the folder " + folder + ": it no longer exists";
    std::vector<std::string> kept;
    for (const std::string& file : files) {
        if (FileExists(file))
            kept.push_back(file);
    }
    // With files left, only their own paths are passed on; folder then served just for the test
    // above. The existence tests are a snapshot, so a file can still vanish before the file
    // manager shows it.
    return kept.empty() ? tessarin::ui::OpenFolder(folder) : tessarin::ui::ShowItemsInFileManager(kept);
}

void CopyListColumn(CDialogBase& dialog, CReportListView& list, int column, bool selectedOnly)
{
    std::string text;
    // A flag rather than a test for empty text, because the first cell may itself be empty: the
    // cells "" and "ab" must give "\r\nab" to keep one line for each row.
    bool first = true;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        if (selectedOnly && !list.IsItemSelected(row))
            continue;
        text += (first ? "" : "\r\n") + list.GetItemText(row, column);
        first = false;
    }
    // The size counts the terminating null. With no row taken the call is still made, with an
    // empty text.
    CopyToClipboard(dialog.GetWindow(), text.c_str(), CF_UNICODETEXT, text.size() + 1);
}

void FitLastColumn(CReportListView& list, int listWidth, int scrollBarWidth)
{
    const int last = list.GetColumnCount() - 1;
    if (last < 0)
        return;
    // For a list 500 wide with a scroll bar of 17 and other columns of 200 and 150, this starts at
    // 473 and ends at 123. At a list width of 300 it would end at -77, and the lower bound of 60
    // applies.
    int width = listWidth - scrollBarWidth - 10;
    for (int column = 0; column < last; ++column)
        width -= list.GetColumnWidth(column);
    list.SetColumnWidth(last, std::max(60, width));
}
