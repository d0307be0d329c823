// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CApplicationDialog.h"

#include "framework/WindowPlacement.h"
#include "resources/ResourceIds.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

PlacementRect ToPlacement(const QRect& r)
{
    return PlacementRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect ToQRect(const PlacementRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

bool SaveWindowPlacement(QWidget* window, const std::string& iniPath)
{
    if (!window)
        return false;
    WindowPlacementData placement;
    placement.showCommand = window->isMaximized()   ? kShowMaximized
                            : window->isMinimized() ? kShowMinimized
                                                    : kShowNormal;
    const QRect normal = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    placement.normal = ToPlacement(normal);
    return SaveWindowPlacementData(iniPath, placement);
}

bool RestoreWindowPlacement(const std::string& iniPath, QWidget* window, int minVisibleWidth, int minVisibleHeight)
{
    if (!window)
        return false;
    std::vector<PlacementRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.push_back(ToPlacement(primary->availableGeometry()));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.push_back(ToPlacement(screen->availableGeometry()));
    const MonitorWorkAreas monitors = GetMonitorsUnionRect(areas);

    WindowPlacementData stored;
    if (!LoadWindowPlacementData(iniPath, stored)) {
        int left = 0;
        int top = 0;
        CenterInWorkArea(monitors.first, window->width(), window->height(), left, top);
        window->move(left, top);
        return false;
    }
    const WindowPlacementData fitted = FitWindowPlacement(stored, monitors, minVisibleWidth, minVisibleHeight);
    window->setGeometry(ToQRect(fitted.normal));
    if (fitted.showCommand == kShowMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

CApplicationDialog::CApplicationDialog()
{
    m_stringHexTab.SetTabHost(this);
}

CApplicationDialog::~CApplicationDialog()
{
    // The pages go before the main dialog's members: the tab host must not reach them afterwards.
    ReleaseWindows();
}

bool CApplicationDialog::OnInitDialog()
{
    if (!CMainDialog::OnInitDialog())
        return false;
    QWidget* window = GetWindow();
    RestoreWindowPlacement(GetIniFilePath(), window, window->width(), window->height());
    return true;
}

bool CApplicationDialog::OnClose()
{
    SaveWindowPlacement(GetWindow(), GetIniFilePath());
    return CMainDialog::OnClose();
}

void CApplicationDialog::AddExtraTabs()
{
    AddPage(&m_stringHexTab, "String <-> Hex", IDD_STRING_HEX, IDI_STRING_HEX);
    AddPage(&m_aboutTab, "About", IDD_ABOUT, IDI_ABOUT);
}
