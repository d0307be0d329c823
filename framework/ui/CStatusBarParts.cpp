// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CStatusBarParts.h"

#include "platform/ui/StatusBarWidget.h"

// Keeps a list of parts by their right edges, in pixels from the left of the bar, and hands the
// whole list to the bar widget after each change. A part's width is therefore derived from its own
// edge and the one before it, and widening a part moves the edges that follow. An edge of -1 means
// the part runs to the border. Hosted child windows are placed from the bar's own part rectangles,
// so they are moved only after the bar has taken the new edges.
CStatusBarParts::CStatusBarParts(QWidget* parent, bool sizeGrip)
    : m_bar(new tessarin::ui::StatusBarWidget(parent, sizeGrip))
{}

CStatusBarParts::~CStatusBarParts()
{
    // The pointer is guarded: if the bar was already destroyed with its parent, this deletes null
    // and does nothing.
    delete m_bar.data();
}

bool CStatusBarParts::Apply()
{
    if (!m_bar)
        return false;
    std::vector<int> edges;
    edges.reserve(m_parts.size());
    for (const auto& p : m_parts)
        edges.push_back(p.rightEdge);
    return m_bar->SetParts(edges);
}

int CStatusBarParts::AddPart(int width)
{
    StatusBarPart part;
    // Widths add up to edges: parts of 100 and then 150 get the edges 100 and 250.
    part.rightEdge = (m_parts.empty() ? 0 : m_parts.back().rightEdge) + width;
    m_parts.push_back(part);
    if (!Apply()) {
        // Undone so that the list keeps matching the parts the bar shows.
        m_parts.pop_back();
        return -1;
    }
    return static_cast<int>(m_parts.size()) - 1;
}

int CStatusBarParts::GetPartWidth(int index) const
{
    if (index < 0 || index >= GetPartCount())
        return -1;
    const int right = m_parts[std::size_t(index)].rightEdge;
    if (right == -1)
        return -1;
    if (index == 0)
        return right;
    return right - m_parts[std::size_t(index - 1)].rightEdge;
}

bool CStatusBarParts::SetPartWidth(int index, int width)
{
    if (index < 0 || index >= GetPartCount())
        return false;
    if (width == -1) {
        if (index != GetPartCount() - 1)
            return false;
        m_parts[std::size_t(index)].rightEdge = -1;
    } else {
        const int previous = index == 0 ? 0 : m_parts[std::size_t(index - 1)].rightEdge;
        const int oldRight = m_parts[std::size_t(index)].rightEdge;
        const int newRight = previous + width;
        const int change = newRight - (oldRight == -1 ? 0 : oldRight);
        m_parts[std::size_t(index)].rightEdge = newRight;
        // Later edges move by the same amount, which keeps those widths. With edges 100, 250, -1,
        // setting part 0 to 120 gives 120, 270, -1, and part 1 stays 150 wide.
        for (std::size_t i = std::size_t(index) + 1; i < m_parts.size(); ++i)
            if (m_parts[i].rightEdge != -1)
                m_parts[i].rightEdge += change;
    }
    if (!Apply())
        return false;
    RepositionPartWindows();
    return true;
}

void CStatusBarParts::Layout()
{
    if (stretchPart < 0 || stretchPart >= GetPartCount() || !m_bar)
        return;
    int sum = 0;
    for (int i = 0; i < GetPartCount(); ++i)
        if (i != stretchPart)
            sum += GetPartWidth(i);
    const int width = m_bar->width();
    // A 500 wide bar whose other parts take 250 leaves 250. When they fill the bar the width is 0,
    // since a negative difference could be taken for the -1 marker.
    SetPartWidth(stretchPart, sum < width ? width - sum : 0);
}

void CStatusBarParts::RepositionPartWindows()
{
    if (!m_bar)
        return;
    for (int i = 0; i < GetPartCount(); ++i) {
        const StatusBarPart& part = m_parts[std::size_t(i)];
        if (!part.child)
            continue;
        const QRect r = m_bar->PartRect(i);
        part.child->setGeometry(r.left() + part.margins.left(), r.top() + part.margins.top(),
                                r.width() - part.margins.left() - part.margins.right(),
                                r.height() - part.margins.top() - part.margins.bottom());
        part.child->show();
    }
}

bool CStatusBarParts::AttachWindowToPart(const QMargins& margins, QWidget* window)
{
    if (GetPartCount() < 2 || !window || !m_bar)
        return false;
    m_parts[1].child = window;
    m_parts[1].margins = margins;
    window->setParent(m_bar);
    RepositionPartWindows();
    return true;
}

void CStatusBarParts::SetText(int part, const std::string& text)
{
    if (m_bar)
        m_bar->SetText(part, text);
}

std::string CStatusBarParts::GetText(int part) const
{
    return m_bar ? m_bar->Text(part) : std::string();
}
