// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/Clipboard.h"

#include "platform/ui/Dispatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tessarin::ui {

namespace {

// Moves text and typed bytes to and from the Qt clipboard. The four clipboard functions hand their
// work to Dispatcher::Invoke with a fallback of false or an empty string, and return its result.
// SetPrimarySelection instead touches the clipboard directly, and it shares these two unlocked
// variables with PrimarySelectionSeam, so both belong on one thread.
bool g_recordPrimary = false;
QString g_lastPrimary;

} // namespace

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
    // Plain text goes through setText so that Qt offers it in the text formats other programs ask
    // for.
    if (mimeType == kMimePlainText)
        return SetClipboardText(bytes);
    return Dispatcher::Invoke(
        [&] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (!clipboard)
                return false;
            auto* data = new QMimeData;
            data->setData(QString::fromStdString(mimeType), QByteArray(bytes.data(), qsizetype(bytes.size())));
            // The clipboard takes ownership of data, so it must not be deleted here, and it
            // replaces all earlier content.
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
            // A type that is not on offer gives an empty array, so the caller cannot tell it from
            // empty data.
            const QByteArray bytes = data->data(QString::fromStdString(mimeType));
            return std::string(bytes.constData(), std::size_t(bytes.size()));
        },
        std::string());
}

void SetPrimarySelection(const QString& text)
{
    // Recorded before the platform check, so the seam works where there is no selection.
    if (g_recordPrimary)
        g_lastPrimary = text;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
}

void PrimarySelectionSeam::Record(bool on)
{
    // Switching either way forgets the last text.
    g_recordPrimary = on;
    g_lastPrimary.clear();
}

QString PrimarySelectionSeam::Last()
{
    return g_lastPrimary;
}

} // namespace tessarin::ui
