// SPDX-License-Identifier: GPL-3.0-or-later
// A tab control that hosts page dialogs, grows to hold the largest page (a page scrolls when the window cannot)
// and refuses to close a busy page.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QRect>

#include <string>
#include <vector>

class CDialogBase;
class CTabPageHost;
class QScrollArea;
class QTabWidget;
class QWidget;

class ITabPageHostListener
{
public:
    virtual ~ITabPageHostListener() = default;
    virtual void OnPageShown(CTabPageHost* host, int index) = 0;
};

struct TabPageEntry
{
    int kind = 1;                // 1: a CDialogBase page; 0: a plain widget page
    CDialogBase* page = nullptr; // kind 1
    QWidget* widget = nullptr;   // kind 0: the page, made by the owner
    int iconId = 0;              // kind 1: the page's icon, also the tab's
    QIcon icon;                  // kind 0: the tab's icon, may be null
    QPointer<QWidget> window;    // filled in by AddPage
};

/** GUI thread only. */
class CTabPageHost
{
public:
    CTabPageHost(QWidget* parent, QTabWidget* tabControl, int topOffset);
    virtual ~CTabPageHost();
    CTabPageHost(const CTabPageHost&) = delete;
    CTabPageHost& operator=(const CTabPageHost&) = delete;

    /** Creates the page (kind 1 from templateId) and inserts its tab at position; the tab's index. */
    int AddPage(const TabPageEntry& entry, const std::string& title, int position, int templateId);
    void Resize(int width, int height);
    int LayoutPages();
    void ShowSelectedPage();
    /** Closes every page, last first; false (nothing closed) while any page is busy. */
    bool DestroyPages();

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    /** The tab control's size that shows the largest page whole, below its tabs and inside its frame. */
    QSize GetMinimumSize() const { return m_needed; }
    QWidget* GetShownPage() const { return m_shown; }
    QTabWidget* GetTabControl() const { return m_tab; }

    ITabPageHostListener* listener = nullptr;
    /** false: pages fill the display area; true: pages keep their width and are centred. */
    bool centerPages = false;
    int margin = 5;

private:
    QPointer<QWidget> m_parent;
    QPointer<QTabWidget> m_tab;
    int m_topOffset;
    QSize m_largest;
    QSize m_needed;
    QPointer<QWidget> m_shown;
    std::vector<TabPageEntry> m_pages;
    std::vector<QPointer<QWidget>> m_holders;
    std::vector<QPointer<QScrollArea>> m_scrollAreas; // the tabs' own widgets, each holding a holder
};
