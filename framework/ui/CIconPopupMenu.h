// SPDX-License-Identifier: GPL-3.0-or-later
// A popup menu whose items carry icons; command ids 1, 2, 3, ... per root menu.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPoint>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class CIconPopupMenu;

class IIconPopupMenuListener
{
public:
    virtual ~IIconPopupMenuListener() = default;
    virtual void OnItemRightClick(CIconPopupMenu* menu, int position) = 0;
    virtual void OnMenuSelect(CIconPopupMenu* menu, int commandId) = 0;
};

/** GUI thread only. */
class CIconPopupMenu
{
public:
    CIconPopupMenu();
    ~CIconPopupMenu();
    CIconPopupMenu(const CIconPopupMenu&) = delete;
    CIconPopupMenu& operator=(const CIconPopupMenu&) = delete;

    /** The next command id of the root menu. */
    int NextCommandId();
    /** Inserts a text item at position (-1 or past the end: appended); the command id, 0 when it failed. */
    int InsertItem(int commandId, const std::string& text, const QIcon& icon, int position);
    int InsertSeparator(int position);
    /** A sub-menu item at position; the sub-menu object (owned by this menu). */
    CIconPopupMenu* InsertSubMenu(const std::string& text, const QIcon& icon, int position);
    /** Sets a registered icon (16 x 16) on an item; false when it does not load or there is no such item. */
    bool SetItemIcon(int commandId, int iconId);
    bool EnableItem(int commandId, bool enable);
    bool CheckItem(int commandId, bool checked);
    /** The command id of the item at position; -1 when there is none. */
    int GetItemId(int position) const;
    int GetItemCount() const;
    CIconPopupMenu* GetSubMenuObject(int commandId) const;
    QMenu* GetMenu() const { return m_menu.get(); }

    /** Shows the menu at a screen point; the chosen command id, 0 when nothing was chosen. */
    int Track(QWidget* owner, QPoint globalPos);

    /** A grey copy: every pixel but pure black becomes grey 0.299 R + 0.587 G + 0.114 B; alpha kept. */
    static QImage MakeGrayIcon(const QImage& icon);
    /** A half-transparent shadow of the icon drawn over colour. */
    static QImage MakeShadowIcon(const QImage& icon, QColor color);

    IIconPopupMenuListener* listener = nullptr;

    /** Test seam: the next Track returns this command id without showing the menu (0: dismissed). */
    static void SetNextTrackResult(int commandId);
    /** How many times Track ran since the program started. */
    static int GetTrackCount();

private:
    QAction* FindAction(int commandId) const;
    CIconPopupMenu* Root();

    CIconPopupMenu* m_parent = nullptr;
    std::unique_ptr<QMenu> m_menu;
    int m_lastCommandId = 0;
    std::vector<std::unique_ptr<CIconPopupMenu>> m_subMenus;
};
