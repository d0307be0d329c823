// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CIconPopupMenu.h"

#include "platform/ui/Icons.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <atomic>
#include <deque>
#include <mutex>

namespace {
// Wraps a QMenu whose actions carry their command id as data, so items are found again by id and a
// choice comes back as a number. Sub-menus form a tree owned from the top, and all of them draw
// ids from the root's counter. Track shows the menu and blocks until it closes, unless a result
// was queued beforehand. That queue and the call counter are shared by all menus in the program.
// Two static helpers recolour icon images and touch no menu.
std::mutex g_seamLock;
std::deque<int> g_nextResults;
std::atomic<int> g_trackCount{0};

int GrayOf(QRgb p)
{
    // The cast drops the fraction: (100, 150, 200) gives 29.9 + 88.05 + 22.8 = 140.75, stored as
    // 140.
    return static_cast<int>(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
}
} // namespace

CIconPopupMenu::CIconPopupMenu() : m_menu(std::make_unique<QMenu>()) {}

CIconPopupMenu::~CIconPopupMenu() = default;

CIconPopupMenu* CIconPopupMenu::Root()
{
    CIconPopupMenu* m = this;
    while (m->m_parent)
        m = m->m_parent;
    return m;
}

int CIconPopupMenu::NextCommandId()
{
    // Counting at the root keeps ids unique across the tree: after items 1 to 4, a sub-menu takes
    // 5 and the first item inside it can take 6.
    return ++Root()->m_lastCommandId;
}

namespace {
QAction* ActionAt(QMenu* menu, int position)
{
    const auto actions = menu->actions();
    // Null for a position outside the menu makes insertAction append, which is how -1 works in the
    // insert methods.
    return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}
} // namespace

int CIconPopupMenu::InsertItem(int commandId, const std::string& text, const QIcon& icon, int position)
{
    // Ids start at 1 because Track uses 0 for "nothing chosen".
    if (commandId <= 0)
        return 0;
    auto* action = new QAction(icon, QString::fromStdString(text), m_menu.get());
    action->setData(commandId);
    action->setIconVisibleInMenu(true);
    m_menu->insertAction(ActionAt(m_menu.get(), position), action);
    return commandId;
}

int CIconPopupMenu::InsertSeparator(int position)
{
    auto* action = new QAction(m_menu.get());
    action->setSeparator(true);
    m_menu->insertAction(ActionAt(m_menu.get(), position), action);
    return 1;
}

CIconPopupMenu* CIconPopupMenu::InsertSubMenu(const std::string& text, const QIcon& icon, int position)
{
    auto sub = std::make_unique<CIconPopupMenu>();
    sub->m_parent = this;
    sub->m_menu->setTitle(QString::fromStdString(text));
    sub->m_menu->setIcon(icon);
    QAction* action = sub->m_menu->menuAction();
    // The entry that opens the sub-menu has an id of its own, so it can be enabled, given an icon
    // or looked up like an item.
    action->setData(NextCommandId());
    m_menu->insertAction(ActionAt(m_menu.get(), position), action);
    m_subMenus.push_back(std::move(sub));
    // The pointer stays valid when the vector grows, since only the unique_ptr moves; it dies with
    // this menu.
    return m_subMenus.back().get();
}

QAction* CIconPopupMenu::FindAction(int commandId) const
{
    for (QAction* a : m_menu->actions()) {
        // A separator has no data and would read as id 0, so it is left out of the match.
        if (!a->isSeparator() && a->data().toInt() == commandId)
            return a;
    }
    // This menu's own entries are tried first, then each sub-menu in depth.
    for (const auto& sub : m_subMenus)
        if (QAction* a = sub->FindAction(commandId))
            return a;
    return nullptr;
}

bool CIconPopupMenu::SetItemIcon(int commandId, int iconId)
{
    const QIcon icon = tessarin::ui::LoadIconById(iconId);
    QAction* action = FindAction(commandId);
    if (icon.isNull() || !action)
        return false;
    action->setIcon(icon);
    return true;
}

bool CIconPopupMenu::EnableItem(int commandId, bool enable)
{
    QAction* action = FindAction(commandId);
    if (!action)
        return false;
    action->setEnabled(enable);
    return true;
}

bool CIconPopupMenu::CheckItem(int commandId, bool checked)
{
    QAction* action = FindAction(commandId);
    if (!action)
        return false;
    // A check mark needs a checkable action. The item stays checkable afterwards, even when
    // checked is false.
    action->setCheckable(true);
    action->setChecked(checked);
    return true;
}

int CIconPopupMenu::GetItemId(int position) const
{
    QAction* action = ActionAt(m_menu.get(), position);
    return action && !action->isSeparator() ? action->data().toInt() : -1;
}

int CIconPopupMenu::GetItemCount() const
{
    return static_cast<int>(m_menu->actions().size());
}

CIconPopupMenu* CIconPopupMenu::GetSubMenuObject(int commandId) const
{
    // Looks at direct sub-menus only, unlike FindAction, which searches the whole tree below.
    for (const auto& sub : m_subMenus)
        if (sub->m_menu->menuAction()->data().toInt() == commandId)
            return sub.get();
    return nullptr;
}

int CIconPopupMenu::Track(QWidget*, QPoint globalPos)
{
    ++g_trackCount;
    {
        // The lock is held only for the queue and is released before exec, which blocks while the
        // menu is open.
        std::lock_guard lock(g_seamLock);
        if (!g_nextResults.empty()) {
            const int id = g_nextResults.front();
            g_nextResults.pop_front();
            return id;
        }
    }
    QObject::connect(
        m_menu.get(), &QMenu::hovered, m_menu.get(),
        [this](QAction* a) {
            if (listener)
                listener->OnMenuSelect(this, a->data().toInt());
        },
        Qt::UniqueConnection);
    QAction* chosen = m_menu->exec(globalPos);
    // An entry that merely opens a sub-menu counts as no choice, as does a dismissed menu.
    return chosen && !chosen->menu() ? chosen->data().toInt() : 0;
}

QImage CIconPopupMenu::MakeGrayIcon(const QImage& icon)
{
    QImage out = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            if ((p & 0x00FFFFFF) == 0)
                continue; // black stays black
            const int g = GrayOf(p);
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    return out;
}

QImage CIconPopupMenu::MakeShadowIcon(const QImage& icon, QColor color)
{
    QImage out(icon.size(), QImage::Format_ARGB32);
    out.fill(color);
    {
        // The painter must end before the pixels are changed directly, hence its own scope.
        QPainter painter(&out);
        painter.drawImage(0, 0, icon);
    }
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int a = qAlpha(line[x]);
            if (a == 0)
                a = 255;
            // Takes 130 off the alpha but never reaches 0: 255 becomes 125, 132 becomes 2, and 131
            // or less becomes 1.
            a = a > 131 ? a - 130 : 1;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), a);
        }
    }
    return out;
}

void CIconPopupMenu::SetNextTrackResult(int commandId)
{
    std::lock_guard lock(g_seamLock);
    g_nextResults.push_back(commandId);
}

int CIconPopupMenu::GetTrackCount()
{
    return g_trackCount.load();
}
