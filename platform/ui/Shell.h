// SPDX-License-Identifier: GPL-3.0-or-later
// Opening files and links with the default program, and showing files in the file manager.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessarin::ui {

/** Opens a file path or a URL (http:, mailto:, file:) with the desktop's default program; true on success. */
bool OpenWithDefaultProgram(const std::string& pathOrUrl);

/**
 * Shows the files selected in the file manager (D-Bus org.freedesktop.FileManager1.ShowItems); when no file
 * manager answers, opens the folder of the first file (see OpenFolder). Empty when either worked, else why
 * nothing could be shown, as a sentence for the user.
 */
std::string ShowItemsInFileManager(const std::vector<std::string>& paths);

/**
 * Opens a folder with the desktop's opener (xdg-open; Qt's own opener when there is none). The opener is watched
 * for two seconds at most, so that one that gives up says why; one still running then has started a program and
 * is left to it. Empty on success, else why the folder could not be opened, as a sentence for the user.
 */
std::string OpenFolder(const std::string& folder);

/**
 * The test seam: while a hook is set, the calls go to it instead ("open" for OpenWithDefaultProgram and
 * OpenFolder, "show" for ShowItemsInFileManager; the paths).
 */
class ShellSeam
{
public:
    using Hook = std::function<bool(const std::string& action, const std::vector<std::string>& paths)>;
    static void SetHook(Hook hook);
};

} // namespace tessarin::ui
