// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ITabHost.h"

// Looks up a source's path, cuts its short name from whatever GetSourcePath gives, and trims a
// line break off input text.
int ITabHost::GetSourcePath(IDataProvider* source, std::string& out)
{
    out = ProviderFilePath(source);
    return 1;
}

int ITabHost::GetSourceShortName(IDataProvider* source, std::string& out)
{
    std::string path;
    out.clear();
    if (!GetSourcePath(source, path))
        return 0;
    const size_t slash = path.rfind('/');
    out = slash == std::string::npos ? path : path.substr(slash + 1);
    return 1;
}

std::string TrimInputLineBreak(std::string text)
{
    // The order matters: "ab\r\n" loses both characters, "ab\n\r" only the '\r'.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}
