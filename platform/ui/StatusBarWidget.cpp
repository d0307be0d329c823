// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/StatusBarWidget.h"

#include <QEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>

namespace tessarin::ui {

namespace {
constexpr int kMaxParts = 256;
}

// The bar places itself once here, because the parent's present size sends no resize event; later
// sizes arrive through the event filter. Without a parent there is nothing to follow and
// FollowParent does nothing.
StatusBarWidget::StatusBarWidget(QWidget* parent, bool sizeGrip) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusBar"));
    if (sizeGrip)
        m_grip = new QSizeGrip(this);
    if (parent)
        parent->installEventFilter(this);
    FollowParent();
    show();
}

bool StatusBarWidget::SetParts(const std::vector<int>& rightEdges)
{
    if (rightEdges.size() > std::size_t(kMaxParts))
        return false;
    m_edges = rightEdges;
    // Texts and edges must stay equally long, as one part index serves both. Parts that remain
    // keep their text, and added ones start empty.
    m_texts.resize(m_edges.size());
    update();
    return true;
}

QRect StatusBarWidget::PartRect(int part) const
{
    if (part < 0 || part >= PartCount())
        return {};
    // With edges 100, 250 and -1 in a bar 400 wide without a grip, part 1 covers x 100 to 249 and
    // part 2 covers 250 to 399.
    const int left = part == 0 ? 0 : std::max(0, m_edges[std::size_t(part - 1)]);
    int right = m_edges[std::size_t(part)];
    if (right < 0)
        right = width() - (m_grip ? m_grip->width() : 0);
    // QRect's corners are inclusive, hence the -1. An edge left of the one before gives width 0,
    // which paintEvent skips.
    return QRect(QPoint(left, 2), QPoint(std::max(left, right) - 1, height() - 2));
}

void StatusBarWidget::SetText(int part, const std::string& text)
{
    if (part < 0 || part >= PartCount())
        return;
    m_texts[std::size_t(part)] = QString::fromStdString(text);
    update(PartRect(part));
}

std::string StatusBarWidget::Text(int part) const
{
    return part >= 0 && part < PartCount() ? m_texts[std::size_t(part)].toStdString() : std::string();
}

QSize StatusBarWidget::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 10);
}

void StatusBarWidget::FollowParent()
{
    QWidget* p = parentWidget();
    if (!p)
        return;
    const int h = sizeHint().height();
    setGeometry(0, p->height() - h, p->width(), h);
    // Raised on each placement, so that sibling widgets of the parent do not cover the bar.
    raise();
}

bool StatusBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only watched: the base class's answer is returned, so the parent still handles
    // its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FollowParent();
    return QWidget::eventFilter(watched, event);
}

void StatusBarWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_grip)
        m_grip->setGeometry(width() - m_grip->sizeHint().width(), height() - m_grip->sizeHint().height(),
                            m_grip->sizeHint().width(), m_grip->sizeHint().height());
}

void StatusBarWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    for (int i = 0; i < PartCount(); ++i) {
        const QRect r = PartRect(i);
        if (r.width() <= 0)
            continue;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
        // Four pixels stay free on either side, and the text is elided to what is left.
        const QRect textRect = r.adjusted(4, 0, -4, 0);
        const QString text = fontMetrics().elidedText(m_texts[std::size_t(i)], Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

} // namespace tessarin::ui
