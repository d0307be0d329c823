// SPDX-License-Identifier: GPL-3.0-or-later
// Folder picker, and open and save dialogs that mark their owner's windows busy while they are open.
#pragma once

#include "platform/ui/FileDialogs.h"

#include <string>
#include <vector>

class QLineEdit;
class QWidget;

class CFolderBrowser
{
public:
    /** True when a folder was chosen; it is then GetPath(). A null or empty start is the current folder. */
    bool Browse(QWidget* owner, const char* startFolder, const std::string& title);
    const std::string& GetPath() const { return m_path; }
    const std::string& GetStartFolder() const { return m_start; }

private:
    std::string m_start;
    std::string m_path;
};

/** The "..." handler: picks a folder starting at the edit's text and puts it into the edit. */
void BrowseFolderForEdit(QWidget* owner, QLineEdit* edit);

/**
 * Runs the open (save) dialog of request; while it is open the owner's root window and root owner count
 * themselves busy (both raised, then lowered). The chosen files are in files; false when cancelled.
 */
bool ShowOpenFileDialog(const tessarin::ui::FileDialogRequest& request, std::vector<std::string>& files);
bool ShowSaveFileDialog(const tessarin::ui::FileDialogRequest& request, std::string& path, int* filterIndex = nullptr);
