// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/WindowPlacementUi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// Moves a window's placement between Qt and the stored form. Saving records the show state and the
// normal rectangle; restoring fits them to the present work areas, or centres the window when
// loading fails.
PlacementRect FromQRect(const QRect& r)
{
    // The right and bottom edges are exclusive: left 100 and width 800 give 900, whereas
    // QRect::right() would give 899 and lose a pixel in the width.
    return PlacementRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
} // namespace

std::vector<PlacementRect> GetScreenWorkAreas()
{
    std::vector<PlacementRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.push_back(FromQRect(primary->availableGeometry()));
    // The primary screen is already at the front, so it is skipped here to avoid a duplicate.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.push_back(FromQRect(screen->availableGeometry()));
    return areas;
}

bool SaveWindowPlacement(QWidget* window, const std::string& iniPath, std::string* errorText)
{
    if (!window)
        return false;
    WindowPlacementData data;
    // Qt can report a window as both maximised and minimised; testing maximised first stores it as
    // maximised.
    data.showCommand = window->isMaximized() ? kShowMaximized : window->isMinimized() ? kShowMinimized : kShowNormal;
    // The normal rectangle is the window's client area when it is neither maximised nor minimised.
    const QRect normal = window->isMaximized() || window->isMinimized() ? window->normalGeometry() : window->geometry();
    // Falls back to the current geometry when Qt has no valid normal rectangle.
    data.normal = FromQRect(normal.isValid() ? normal : window->geometry());
    return SaveWindowPlacementData(iniPath, data, errorText);
}

bool RestoreWindowPlacement(const std::string& iniPath, QWidget* window, int minVisibleWidth, int minVisibleHeight)
{
    if (!window)
        return false;
    const MonitorWorkAreas monitors = GetMonitorsUnionRect(GetScreenWorkAreas());
    WindowPlacementData stored;
    if (!LoadWindowPlacementData(iniPath, stored)) {
        std::int32_t left = 0;
        std::int32_t top = 0;
        CenterInWorkArea(monitors.first, window->width(), window->height(), left, top);
        window->move(left, top);
        return false;
    }
    const WindowPlacementData fitted = FitWindowPlacement(stored, monitors, minVisibleWidth, minVisibleHeight);
    // Set before maximising, so this is the rectangle the window returns to when it is
    // un-maximised.
    window->setGeometry(fitted.normal.left, fitted.normal.top, fitted.normal.Width(), fitted.normal.Height());
    // A minimised state is not applied, so the window does not start hidden in the task bar.
    if (fitted.showCommand == kShowMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}
