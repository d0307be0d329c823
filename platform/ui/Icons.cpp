// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/Icons.h"

#include <map>
#include <mutex>
#include <string>

namespace tessarin::ui {

namespace {
std::mutex g_lock;
std::map<int, std::string>& Sources()
{
    static std::map<int, std::string> sources;
    return sources;
}
} // namespace

bool RegisterIcon(int id, const char* source)
{
    std::lock_guard lock(g_lock);
    const auto [it, added] = Sources().emplace(id, source ? source : "");
    return added || it->second == (source ? source : "");
}

QIcon LoadIconById(int id)
{
    std::string source;
    {
        std::lock_guard lock(g_lock);
        auto it = Sources().find(id);
        if (it == Sources().end())
            return {};
        source = it->second;
    }
    constexpr std::string_view theme = "theme:";
    if (source.compare(0, theme.size(), theme) == 0)
        return QIcon::fromTheme(QString::fromStdString(source.substr(theme.size())));
    QIcon icon(QString::fromStdString(source));
    // QIcon of a missing file is not null until it is asked for a size; report it as missing.
    return icon.availableSizes().isEmpty() && icon.pixmap(16, 16).isNull() ? QIcon() : icon;
}

} // namespace tessarin::ui
