// SPDX-License-Identifier: GPL-3.0-or-later
// A pair of arrow buttons that step the number of the edit beside them (its buddy) within a range.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace tessarin::ui {

/**
 * The up-down control of a template: the arrows step the buddy's decimal number by one, kept within the range;
 * a buddy text that holds no number steps from the last position. GUI thread.
 */
class UpDownControl : public QWidget
{
    Q_OBJECT

public:
    explicit UpDownControl(QWidget* parent);

    void SetBuddy(QLineEdit* buddy) { m_buddy = buddy; }
    QLineEdit* Buddy() const { return m_buddy; }
    /** The range, in either order (the lower bound first is kept). */
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int Position() const { return m_position; }
    /** One step up (+1) or down (-1), as a click on an arrow. */
    void Step(int delta);

private:
    QPointer<QLineEdit> m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
};

} // namespace tessarin::ui
