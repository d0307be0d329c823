// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/ShellDialogs.h"

#include "framework/ui/CDialogBase.h"
#include "platform/ui/Dispatcher.h"

#include <QDir>
#include <QLineEdit>

namespace {

/** Raises the owner's root window and root owner while a file dialog is open (both, also when equal). */
class BusyWhileOpen
{
public:
    explicit BusyWhileOpen(QWidget* owner)
    {
        // The lookup runs through the GUI dispatcher and fills the members by reference; the sends
        // below rely on it having finished.
        tessarin::ui::Dispatcher::InvokeOnGui([&] {
            m_root = GetRootWindow(owner);
            m_rootOwner = GetRootOwner(owner);
        });
        // If both lookups give the same window, it is raised twice here and lowered twice in the
        // destructor, so the calls still balance.
        SendDialogBusy(m_root, true);
        SendDialogBusy(m_rootOwner, true);
    }
    ~BusyWhileOpen()
    {
        // Uses the stored pointers instead of a new lookup, so the windows lowered are the ones
        // that were raised.
        SendDialogBusy(m_rootOwner, false);
        SendDialogBusy(m_root, false);
    }
    // A copy's destructor would lower the windows a second time for a single raise.
    BusyWhileOpen(const BusyWhileOpen&) = delete;
    BusyWhileOpen& operator=(const BusyWhileOpen&) = delete;

private:
    QWidget* m_root = nullptr;
    QWidget* m_rootOwner = nullptr;
};

} // namespace

bool CFolderBrowser::Browse(QWidget* owner, const char* startFolder, const std::string& title)
{
    m_start = startFolder && *startFolder ? startFolder : QDir::currentPath().toStdString();
    // Keeps an earlier choice from lingering when the same browser is used again.
    m_path.clear();
    return tessarin::ui::BrowseForFolder(owner, title, m_start, m_path);
}

void BrowseFolderForEdit(QWidget* owner, QLineEdit* edit)
{
    if (!edit)
        return;
    const std::string current = edit->text().toStdString();
    CFolderBrowser browser;
    if (browser.Browse(owner, current.c_str(), "Select Folder"))
        edit->setText(QString::fromStdString(browser.GetPath()));
}

bool ShowOpenFileDialog(const tessarin::ui::FileDialogRequest& request, std::vector<std::string>& files)
{
    // Lives until the function returns, so the windows are lowered after the dialog on success,
    // cancel or exception.
    BusyWhileOpen busy(request.owner);
    return tessarin::ui::GetOpenFileNames(request, files);
}

bool ShowSaveFileDialog(const tessarin::ui::FileDialogRequest& request, std::string& path, int* filterIndex)
{
    BusyWhileOpen busy(request.owner);
    return tessarin::ui::GetSaveFileName(request, path, filterIndex);
}
