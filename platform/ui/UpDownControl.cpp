// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/UpDownControl.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarin::ui {

// Stacks two auto-repeating arrow buttons that change the number in a neighbouring edit. Both
// clicks end in Step, which reads the edit first, so a typed number wins over the stored position,
// and then writes the result back. The buttons take no focus, so a click leaves it in the edit.
UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {m_up, m_down}) {
        button->setArrowType(button == m_up ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

// The bounds are stored as given but ordered for clamp, which needs the lower first. The buddy's
// text stays as it is until the next step.
void UpDownControl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    m_position = std::clamp(m_position, std::min(lower, upper), std::max(lower, upper));
}

void UpDownControl::Step(int delta)
{
    const int low = std::min(m_lower, m_upper);
    const int high = std::max(m_lower, m_upper);
    if (m_buddy) {
        bool ok = false;
        const int typed = m_buddy->text().trimmed().toInt(&ok, 10);
        if (ok)
            m_position = typed;
    }
    // With 0 to 100, a typed 250 becomes 100 on either arrow.
    m_position = std::clamp(m_position + delta, low, high);
    if (m_buddy)
        m_buddy->setText(QString::number(m_position));
}

} // namespace tessarin::ui
