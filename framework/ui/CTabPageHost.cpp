// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CTabPageHost.h"

#include "framework/ui/CDialogBase.h"
#include "platform/ui/Icons.h"

#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace {

/** The tab's own widget: it holds the page and lays it out whenever its size changes. */
class PageHolder : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> onResize;

protected:
    // The base class handles the event first. The callback is empty until AddPage has stored the
    // page, so earlier resizes lay out nothing.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

} // namespace

CTabPageHost::CTabPageHost(QWidget* parent, QTabWidget* tabControl, int topOffset)
    : m_parent(parent), m_tab(tabControl), m_topOffset(topOffset)
{
    if (m_tab)
        m_tab->setIconSize(QSize(16, 16));
}

CTabPageHost::~CTabPageHost()
{
    DestroyPages();
}

// Nests the page in a holder and the holder in a scroll area, which is the widget the tab control
// gets. The page, holder and scroll area are then stored at the same index in three parallel
// vectors, which must stay in step with the tabs.
int CTabPageHost::AddPage(const TabPageEntry& entry, const std::string& title, int position, int templateId)
{
    if (!m_tab)
        return -1;
    const QIcon icon = entry.kind == 1 ? tessarin::ui::LoadIconById(entry.iconId) : entry.icon;
    // Below its own size the page scrolls rather than squeezing its layout.
    auto* scroll = new QScrollArea(m_tab);
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's size, but not below the minimum set from the page further
    // down; from there on scroll bars appear.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new PageHolder(scroll);
    holder->setAutoFillBackground(false);
    scroll->setWidget(holder);
    QWidget* page = nullptr;
    if (entry.kind == 1 && entry.page) {
        page = entry.page->CreateModeless(holder, templateId, entry.iconId);
    } else if (entry.widget) {
        page = entry.widget;
        page->setParent(holder);
    }
    if (page)
        holder->setMinimumSize(page->size());
    const int index = m_tab->insertTab(position, scroll, icon, QString::fromStdString(title));
    TabPageEntry stored = entry;
    stored.window = page;
    // The index returned by insertTab is used, not position: the tab control appends when position
    // is out of range.
    if (std::size_t(index) >= m_pages.size()) {
        m_pages.push_back(stored);
        m_holders.push_back(holder);
        m_scrollAreas.push_back(scroll);
    } else {
        m_pages.insert(m_pages.begin() + index, stored);
        m_holders.insert(m_holders.begin() + index, holder);
        m_scrollAreas.insert(m_scrollAreas.begin() + index, scroll);
    }
    holder->onResize = [this] { LayoutPages(); };

    // The tab control grows to hold the largest page below its tabs.
    if (page) {
        m_largest = m_largest.expandedTo(page->size());
        const int frame = 2 * m_tab->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
        // With a largest page of 400 x 300, a frame width of 2 and tabs 24 high, frame is 6 and
        // the result is 406 x 330.
        m_needed = QSize(m_largest.width() + frame, m_largest.height() + m_tab->tabBar()->sizeHint().height() + frame);
        m_tab->setGeometry(margin, m_topOffset + margin, std::max(m_needed.width(), m_tab->width()),
                           std::max(m_needed.height(), m_tab->height()));
    }
    if (m_pages.size() == 1) {
        m_tab->setCurrentIndex(index);
        ShowSelectedPage();
    }
    return index;
}

void CTabPageHost::Resize(int width, int height)
{
    if (!m_tab)
        return;
    m_tab->resize(width, height);
    LayoutPages();
}

// Lays out hidden pages too, so a page already fits when its tab is selected. The result counts
// all entries, including those skipped for want of a window.
int CTabPageHost::LayoutPages()
{
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        QWidget* page = m_pages[i].window;
        QWidget* holder = m_holders[i];
        if (!page || !holder)
            continue;
        const QRect area = holder->rect();
        // Only the horizontal position is centred: a page 400 wide in an area of 600 starts at x
        // 100, at the top.
        if (centerPages)
            page->move(area.left() + (area.width() - page->width()) / 2, area.top());
        else
            page->setGeometry(area);
        page->raise();
    }
    return static_cast<int>(m_pages.size());
}

void CTabPageHost::ShowSelectedPage()
{
    if (!m_tab)
        return;
    int index = m_tab->currentIndex();
    if (index < 0)
        index = 0;
    // The old page is hidden before the index is checked, and shown again below if it is still the
    // selected one.
    if (m_shown)
        m_shown->hide();
    if (std::size_t(index) >= m_pages.size())
        return;
    QWidget* page = m_pages[std::size_t(index)].window;
    if (page) {
        page->show();
        m_shown = page;
    }
    if (listener)
        listener->OnPageShown(this, index);
}

// Checks every page for being busy before closing the first, so a busy page leaves all of them
// open. A page may still refuse in CloseDefault; the loop then stops, with the pages after it
// already gone and the rest still in step with their tabs.
bool CTabPageHost::DestroyPages()
{
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it)
        if (it->kind == 1 && it->page && it->page->IsBusy())
            return false;
    while (!m_pages.empty()) {
        const std::size_t i = m_pages.size() - 1;
        TabPageEntry& entry = m_pages[i];
        if (entry.kind == 1 && entry.page) {
            if (!entry.page->CloseDefault())
                return false;
        } else if (entry.window) {
            entry.window->close();
            // The host owns a plain widget once it is added. The guarded pointer is read again
            // here because close may already have deleted the widget.
            delete entry.window.data();
        }
        if (m_tab)
            m_tab->removeTab(static_cast<int>(i));
        // removeTab only takes the widget out of the tab control without deleting it, so the
        // scroll area, with its holder, is released separately.
        if (m_scrollAreas[i])
            m_scrollAreas[i]->deleteLater();
        m_pages.pop_back();
        m_holders.pop_back();
        m_scrollAreas.pop_back();
    }
    m_shown = nullptr;
    return true;
}
