// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/PathCompleter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWindow>

namespace {

// A popup takes every press while it is open; the completer's then only closes it. This one hands the press on
// to the window under it, which routes it (and the release that follows) to the widget aimed at.
class ClickThrough : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A press on the spot of one a moment before comes as a double click alone: it closes the list too.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* popup = static_cast<QWidget*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPointF global = press->globalPosition();
        if (popup->rect().contains(popup->mapFromGlobal(global.toPoint())))
            return false;
        popup->hide();
        QWidget* target = QApplication::widgetAt(global.toPoint());
        QWindow* window = target ? target->window()->windowHandle() : nullptr;
        if (!window)
            return true;
        QMouseEvent replay(QEvent::MouseButtonPress, window->mapFromGlobal(global), global, press->button(),
                           press->buttons(), press->modifiers(), press->pointingDevice());
        QCoreApplication::sendEvent(window, &replay);
        return true;
    }
};

} // namespace

QCompleter* SetPathCompleter(QWidget* field, QAbstractItemModel* model)
{
    auto* completer = new QCompleter(model, field);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    if (auto* combo = qobject_cast<QComboBox*>(field))
        combo->setCompleter(completer);
    else if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setCompleter(completer);
    // Installed after the completer's own filter, so it sees the press first; the toolkit's own replay, where a
    // platform has one, would deliver the press twice.
    completer->popup()->setAttribute(Qt::WA_NoMouseReplay);
    completer->popup()->installEventFilter(new ClickThrough(completer));
    return completer;
}
