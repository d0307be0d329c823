// SPDX-License-Identifier: GPL-3.0-or-later
// A status bar of fixed-width parts and one stretch part; a part can host a child window.
#pragma once

#include <QMargins>
#include <QPointer>

#include <string>
#include <vector>

class QWidget;
namespace tessarin::ui {
class StatusBarWidget;
}

struct StatusBarPart
{
    int rightEdge = 0; // -1: up to the right border (last part only)
    QPointer<QWidget> child;
    QMargins margins;
};

/** GUI thread only; workers reach the text through their page and the dispatcher. */
class CStatusBarParts
{
public:
    CStatusBarParts(QWidget* parent, bool sizeGrip);
    ~CStatusBarParts();
    CStatusBarParts(const CStatusBarParts&) = delete;
    CStatusBarParts& operator=(const CStatusBarParts&) = delete;

    /** Appends a part of width; its index, -1 when the bar refused it. */
    int AddPart(int width);
    /** -1 for a bad index or a part that reaches the border. */
    int GetPartWidth(int index) const;
    /** Width -1 only for the last part; the following parts keep their widths. */
    bool SetPartWidth(int index, int width);
    /** Gives the stretch part the width that the other parts leave. */
    void Layout();
    void RepositionPartWindows();
    /** Hosts window in part 1 with margins; false with fewer than two parts. */
    bool AttachWindowToPart(const QMargins& margins, QWidget* window);

    void SetText(int part, const std::string& text);
    std::string GetText(int part) const;
    tessarin::ui::StatusBarWidget* GetWindow() const { return m_bar; }
    int GetPartCount() const { return static_cast<int>(m_parts.size()); }
    int GetRightEdge(int index) const { return m_parts.at(index).rightEdge; }

    int stretchPart = -1;

private:
    bool Apply();

    QPointer<tessarin::ui::StatusBarWidget> m_bar;
    std::vector<StatusBarPart> m_parts;
};
