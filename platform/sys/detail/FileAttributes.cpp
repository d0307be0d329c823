// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/detail/FileAttributes.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <sys/xattr.h>
#include <vector>

namespace tessarin::sys {
namespace {

/** A size-then-bytes answer (a list of attribute names, a value), asked again when it grew in between. */
template <class Call>
bool FetchSized(Call call, std::string& bytes)
{
    bytes.clear();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size <= 0)
            return size == 0;
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t n = call(bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE)
            break;
    }
    bytes.clear();
    return false;
}

std::vector<std::string> SplitNames(const std::string& list)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('\0', at), list.size());
        if (end > at)
            names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// Kept by the kernel for the file's content, which is new: a write in place drops a capability just the same.
bool CarriedAttribute(std::string_view name)
{
    return name != "security.capability" && name != "security.ima" && name != "security.evm";
}

} // namespace

bool CarryAttributes(int fd, const std::string& path)
{
    const char* target = path.c_str();
    std::string theirs, ours;
    // A file system without extended attributes has none to carry.
    if (!FetchSized([&](char* list, std::size_t size) { return llistxattr(target, list, size); }, theirs) &&
        errno != ENOTSUP)
        return false;
    if (!FetchSized([&](char* list, std::size_t size) { return flistxattr(fd, list, size); }, ours) && errno != ENOTSUP)
        return false;
    if (theirs.empty() && ours.empty())
        return true;
    // The new file may have some of its own, such as an access list from the folder's default one.
    const std::vector<std::string> wanted = SplitNames(theirs);
    for (const std::string& name : SplitNames(ours))
        if (CarriedAttribute(name) && std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            fremovexattr(fd, name.c_str()) != 0)
            return false;
    std::string value, current;
    for (const std::string& name : wanted) {
        if (!CarriedAttribute(name))
            continue;
        if (!FetchSized([&](char* v, std::size_t size) { return lgetxattr(target, name.c_str(), v, size); }, value))
            return false;
        const bool same =
            FetchSized([&](char* v, std::size_t size) { return fgetxattr(fd, name.c_str(), v, size); }, current) &&
            current == value;
        if (!same && fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

} // namespace tessarin::sys
