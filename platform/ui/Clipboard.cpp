// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/Clipboard.h"

#include "platform/ui/Dispatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tessarin::ui {

bool SetClipboardText(const std::string& text)
{
    return Dispatcher::Invoke(
        [&] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (!clipboard)
                return false;
            clipboard->setText(QString::fromStdString(text));
            return true;
        },
        false);
}

bool SetClipboardData(const std::string& mimeType, const std::string& bytes)
{
    if (mimeType == kMimePlainText)
        return SetClipboardText(bytes);
    return Dispatcher::Invoke(
        [&] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (!clipboard)
                return false;
            auto* data = new QMimeData;
            data->setData(QString::fromStdString(mimeType), QByteArray(bytes.data(), qsizetype(bytes.size())));
            clipboard->setMimeData(data);
            return true;
        },
        false);
}

std::string GetClipboardText()
{
    return Dispatcher::Invoke(
        [] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            return clipboard ? clipboard->text().toStdString() : std::string();
        },
        std::string());
}

std::string GetClipboardData(const std::string& mimeType)
{
    return Dispatcher::Invoke(
        [&] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
            if (!data)
                return std::string();
            const QByteArray bytes = data->data(QString::fromStdString(mimeType));
            return std::string(bytes.constData(), std::size_t(bytes.size()));
        },
        std::string());
}

} // namespace tessarin::ui
