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
 * manager answers, opens the folder of the first file. True when either worked.
 */
bool ShowItemsInFileManager(const std::vector<std::string>& paths);

/** The test seam: while a hook is set, both calls go to it instead ("open" or "show", the paths). */
class ShellSeam
{
public:
    using Hook = std::function<bool(const std::string& action, const std::vector<std::string>& paths)>;
    static void SetHook(Hook hook);
};

} // namespace tessarin::ui
