// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/Shell.h"

#include "platform/ui/Dispatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <mutex>

namespace tessarin::ui {

namespace {
std::mutex g_lock;
ShellSeam::Hook g_hook;

bool CallHook(const std::string& action, const std::vector<std::string>& paths, bool& result)
{
    ShellSeam::Hook hook;
    {
        std::lock_guard lock(g_lock);
        hook = g_hook;
    }
    if (!hook)
        return false;
    result = hook(action, paths);
    return true;
}

QUrl ToUrl(const std::string& pathOrUrl)
{
    const QString text = QString::fromStdString(pathOrUrl);
    // A path that exists, or one without a scheme, is a local file; anything else a link.
    if (QFileInfo::exists(text) || !text.contains(':'))
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    return QUrl(text);
}
} // namespace

bool OpenWithDefaultProgram(const std::string& pathOrUrl)
{
    bool result = false;
    if (CallHook("open", {pathOrUrl}, result))
        return result;
    if (pathOrUrl.empty())
        return false;
    return Dispatcher::Invoke([&] { return QDesktopServices::openUrl(ToUrl(pathOrUrl)); }, false);
}

bool ShowItemsInFileManager(const std::vector<std::string>& paths)
{
    bool result = false;
    if (CallHook("show", paths, result))
        return result;
    if (paths.empty())
        return false;
    QStringList uris;
    for (const auto& p : paths)
        uris << QUrl::fromLocalFile(QFileInfo(QString::fromStdString(p)).absoluteFilePath()).toString();
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << uris << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // No file manager answers on the bus: open the folder of the first file instead.
    const QString folder = QFileInfo(QString::fromStdString(paths.front())).absolutePath();
    return Dispatcher::Invoke([&] { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }, false);
}

void ShellSeam::SetHook(Hook hook)
{
    std::lock_guard lock(g_lock);
    g_hook = std::move(hook);
}

} // namespace tessarin::ui
