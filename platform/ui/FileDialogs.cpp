// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/FileDialogs.h"

#include "platform/ui/Dispatcher.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <deque>
#include <mutex>
#include <optional>

namespace tessarin::ui {

namespace {
// Asks the user for files to open, a path to save to or a folder, with a QFileDialog on the GUI
// thread. The three calls share one path: clear the result, go to the GUI thread through
// Dispatcher::Invoke, let TakeAnswer record the request and look for a queued answer, and only
// without one fill a dialog with Prepare and run it. A worker waits until the dialog closes and
// gets false when there is no GUI to show it. The queue and the record are guarded by g_lock,
// which is released before a dialog runs.
std::mutex g_lock;
std::deque<std::vector<std::string>> g_answers;
std::vector<FileDialogRequest> g_record;

/** A queued answer for this request, when the tests queued one. */
std::optional<std::vector<std::string>> TakeAnswer(const FileDialogRequest& request)
{
    std::lock_guard lock(g_lock);
    // Recorded before the queue is looked at, so a request that goes on to show a real dialog is
    // in the record too.
    g_record.push_back(request);
    if (g_answers.empty())
        return std::nullopt;
    // Answers leave in the order they were queued, one per request. An empty list is still an
    // answer (cancelled), unlike nullopt.
    auto answer = std::move(g_answers.front());
    g_answers.pop_front();
    return answer;
}

// Builds Qt's filter strings: {"web", "*.htm;*.html"} becomes "web (*.htm *.html)". The order of
// the request is kept, because filter indexes count on it.
QStringList NameFilters(const FileDialogRequest& request)
{
    QStringList filters;
    for (const auto& [name, patterns] : request.filters) {
        QStringList list = QString::fromStdString(patterns).split(';', Qt::SkipEmptyParts);
        // "*.*" means every file; as a Qt pattern it would hide the names without a dot.
        for (QString& pattern : list)
            if (pattern.trimmed() == "*.*")
                pattern = "*";
        filters << QString::fromStdString(name) + " (" + list.join(' ') + ")";
    }
    return filters;
}

void Prepare(QFileDialog& dialog, const FileDialogRequest& request)
{
    if (!request.title.empty())
        dialog.setWindowTitle(QString::fromStdString(request.title));
    const QStringList filters = NameFilters(request);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index out of range falls back to the first filter: of two filters, 2 picks
        // filters[1], while 0 or 3 picks filters[0].
        const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.initialPath.empty()) {
        // A path that is no existing folder is taken as a file, so a name still to be created can
        // be proposed for saving.
        QFileInfo info(QString::fromStdString(request.initialPath));
        if (info.isDir())
            dialog.setDirectory(info.absoluteFilePath());
        else
            dialog.selectFile(info.absoluteFilePath());
    }
}
} // namespace

bool GetOpenFileNames(const FileDialogRequest& request, std::vector<std::string>& files)
{
    files.clear();
    return Dispatcher::Invoke(
        [&] {
            if (auto answer = TakeAnswer(request)) {
                files = *answer;
                return !files.empty();
            }
            QFileDialog dialog(request.owner ? request.owner->window() : nullptr);
            Prepare(dialog, request);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // multiSelect wins over mustExist, which counts only when a single file is asked for.
            dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                               : request.mustExist ? QFileDialog::ExistingFile
                                                   : QFileDialog::AnyFile);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            for (const QString& f : dialog.selectedFiles())
                files.push_back(f.toStdString());
            return !files.empty();
        },
        false);
}

bool GetSaveFileName(const FileDialogRequest& request, std::string& path, int* filterIndex)
{
    path.clear();
    return Dispatcher::Invoke(
        [&] {
            if (auto answer = TakeAnswer(request)) {
                if (answer->empty())
                    return false;
                path = answer->front();
                // No dialog ran, so the index the caller asked for is handed back as the one in
                // effect.
                if (filterIndex)
                    *filterIndex = request.filterIndex;
                return true;
            }
            QFileDialog dialog(request.owner ? request.owner->window() : nullptr);
            Prepare(dialog, request);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return false;
            path = dialog.selectedFiles().front().toStdString();
            // NameFilters builds the same strings that Prepare gave the dialog, so the selected
            // one is found by its text. The second filter gives 1 + 1 = 2; a request without
            // filters gives -1 + 1 = 0.
            if (filterIndex)
                *filterIndex = static_cast<int>(NameFilters(request).indexOf(dialog.selectedNameFilter())) + 1;
            return true;
        },
        false);
}

bool BrowseForFolder(QWidget* owner, const std::string& title, const std::string& startFolder, std::string& folder)
{
    folder.clear();
    // The filters and the extension stay empty, so Prepare sets only the title and the start
    // folder.
    FileDialogRequest request;
    request.owner = owner;
    request.title = title;
    request.initialPath = startFolder;
    return Dispatcher::Invoke(
        [&] {
            if (auto answer = TakeAnswer(request)) {
                if (answer->empty())
                    return false;
                folder = answer->front();
                return true;
            }
            QFileDialog dialog(owner ? owner->window() : nullptr);
            Prepare(dialog, request);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return false;
            folder = dialog.selectedFiles().front().toStdString();
            return true;
        },
        false);
}

void FileDialogSeam::SetNextAnswer(std::vector<std::string> paths)
{
    std::lock_guard lock(g_lock);
    g_answers.push_back(std::move(paths));
}

void FileDialogSeam::Reset()
{
    std::lock_guard lock(g_lock);
    g_answers.clear();
    g_record.clear();
}

std::vector<FileDialogRequest> FileDialogSeam::Record()
{
    std::lock_guard lock(g_lock);
    return g_record;
}

} // namespace tessarin::ui
