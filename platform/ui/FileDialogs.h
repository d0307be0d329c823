// SPDX-License-Identifier: GPL-3.0-or-later
// Open, save and folder dialogs (QFileDialog), with a "next answer" seam for tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace tessarin::ui {

struct FileDialogRequest
{
    QWidget* owner = nullptr;
    std::string title; // empty: the dialog's own title
    std::vector<std::pair<std::string, std::string>>
        filters;                  // {name, patterns separated by ';'}, e.g. {"xml", "*.xml"}
    int filterIndex = 1;          // 1-based, as the caller chose it
    std::string defaultExtension; // added to a typed name without one
    std::string initialPath;      // a file or a folder
    bool multiSelect = false;     // open: several files
    bool mustExist = true;        // open: only existing files
    bool overwritePrompt = true;  // save: ask before replacing a file
};

/** Chosen files (one unless multiSelect); false when cancelled. GUI thread, or a worker through the dispatcher. */
bool GetOpenFileNames(const FileDialogRequest& request, std::vector<std::string>& files);
/** The chosen path and the 1-based filter index in effect; false when cancelled. */
bool GetSaveFileName(const FileDialogRequest& request, std::string& path, int* filterIndex = nullptr);
/** The chosen folder; false when cancelled. */
bool BrowseForFolder(QWidget* owner, const std::string& title, const std::string& startFolder, std::string& folder);

/** The test seam: queued answers are returned instead of showing a dialog; requests are recorded. */
class FileDialogSeam
{
public:
    /** The next dialog returns these paths (empty: cancelled). */
    static void SetNextAnswer(std::vector<std::string> paths);
    static void Reset();
    static std::vector<FileDialogRequest> Record();
};

} // namespace tessarin::ui
