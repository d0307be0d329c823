// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's placement applied to a window: saved at close, restored at start on the screens of now.
#pragma once

#include "framework/WindowPlacement.h"

#include <string>
#include <vector>

class QWidget;

/** The work areas of the screens, the primary screen's first. */
std::vector<PlacementRect> GetScreenWorkAreas();

/** Stores the window's show state and normal rectangle under "DialogPlacement"; the write's result. */
[[nodiscard]] bool SaveWindowPlacement(QWidget* window, const std::string& iniPath, std::string* errorText = nullptr);

/**
 * Applies the stored placement fitted to the screens (true), or centres the window in the primary work area
 * when none is stored or it is damaged (false). The main window passes its own size as the minima.
 */
bool RestoreWindowPlacement(const std::string& iniPath, QWidget* window, int minVisibleWidth, int minVisibleHeight);
