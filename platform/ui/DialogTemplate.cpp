// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DialogTemplate.h"

#include <map>
#include <mutex>

namespace tessarin::ui {

namespace {
// Maps resource ids to the addresses of dialog templates, with one mutex around both registering
// and finding; the map is built on first use, so it exists however early a registration comes.
std::mutex g_lock;
std::map<int, const DialogTemplate*>& Templates()
{
    static std::map<int, const DialogTemplate*> templates;
    return templates;
}
} // namespace

void RegisterDialogTemplate(int id, const DialogTemplate& dialogTemplate)
{
    std::lock_guard lock(g_lock);
    Templates()[id] = &dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(int id)
{
    std::lock_guard lock(g_lock);
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : it->second;
}

} // namespace tessarin::ui
