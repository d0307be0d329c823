// SPDX-License-Identifier: GPL-3.0-or-later
// A status bar of parts given by their right edges, each part with a text and optionally a child window.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QSizeGrip;

namespace tessarin::ui {

/**
 * Keeps itself at the bottom of its parent, over the parent's whole width. Part i spans from the right edge of
 * part i - 1 (0 for the first) to its own right edge; -1 means up to the right border. GUI thread only.
 */
class StatusBarWidget : public QWidget
{
    Q_OBJECT

public:
    StatusBarWidget(QWidget* parent, bool sizeGrip);

    /** Sets the parts' right edges; false (nothing changed) for more than 256 parts. */
    bool SetParts(const std::vector<int>& rightEdges);
    int PartCount() const { return static_cast<int>(m_edges.size()); }
    /** A part's rectangle in status-bar coordinates; an empty rectangle for a bad index. */
    QRect PartRect(int part) const;

    void SetText(int part, const std::string& text);
    std::string Text(int part) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowParent();

    std::vector<int> m_edges;
    std::vector<QString> m_texts;
    QSizeGrip* m_grip = nullptr;
};

} // namespace tessarin::ui
