// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CControlToolTip.h"

#include <QFontMetrics>
#include <QWidget>

QString CControlToolTip::ToolTipMarkup(const QWidget* control, const std::string& text)
{
    const QString plain = QString::fromStdString(text);
    const QFontMetrics fm(control ? control->font() : QFont());
    if (fm.horizontalAdvance(plain) <= kMaxTipWidth)
        return plain;
    // Rich text of a fixed width wraps; plain text would run on in one line.
    return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
        .arg(kMaxTipWidth)
        .arg(plain.toHtmlEscaped().replace('\n', QLatin1String("<br>")));
}

bool CControlToolTip::Create(QWidget* control, const std::string& text)
{
    if (!control)
        return false;
    m_control = control;
    control->setToolTip(ToolTipMarkup(control, text));
    return true;
}
