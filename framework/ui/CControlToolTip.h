// SPDX-License-Identifier: GPL-3.0-or-later
// A tooltip over one control; texts wider than 400 pixels wrap.
#pragma once

#include <QPointer>

#include <string>

class QWidget;

class CControlToolTip
{
public:
    /** Sets the tooltip of control; false for a null control. */
    bool Create(QWidget* control, const std::string& text);
    QWidget* GetControl() const { return m_control; }
    /** The text as the control carries it (wrapped markup for long texts). */
    static QString ToolTipMarkup(const QWidget* control, const std::string& text);

    static constexpr int kMaxTipWidth = 400;

private:
    QPointer<QWidget> m_control;
};
