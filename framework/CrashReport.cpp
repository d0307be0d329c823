// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CrashReport.h"

#include "framework/PathUtils.h"
#include "framework/TextUtils.h"

namespace {

// Builds the mail link for a bug report and the file name proposed for saving one. The link is put
// together from left to right, and each variable part after the address goes through Encode, so
// spaces, '&' and line breaks cannot end a field early.
constexpr std::string_view kBodyEnd =
    "\r\nPlease attach the saved crash report and provide the most possible details about the bugAll these details "
    "will be useful for a quicker bug correction\r\n\r\nThanks for the report\r\n";

/** Percent-encoding of a mailto field: everything but the unreserved characters. */
std::string Encode(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // The unsigned value keeps bytes from 0x80 up from being sign-extended in the hex output:
        // the two UTF-8 bytes of "é" become %C3%A9.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~')
            out.push_back(c);
        else
            out += FormatText("%%%02X", u);
    }
    return out;
}

} // namespace

std::string BuildBugReportMailLink(std::string_view mailAddress, std::string_view executableName,
                                   std::string_view shortVersion, std::uint64_t instructionAddress,
                                   std::string_view signature)
{
    if (mailAddress.empty())
        return {};
    std::string link = "mailto:" + std::string(mailAddress) + "?";
    link += "&subject=" + Encode(std::string(executableName) + " v" + std::string(shortVersion) + " Bug Report");
    link += "&body=" + Encode(FormatText("An exception occurred at address %016llX",
                                         static_cast<unsigned long long>(instructionAddress)));
    link += Encode(kBodyEnd);
    link += Encode(signature);
    return link;
}

std::string ProposedCrashReportName(const std::string& executablePath)
{
    std::string name = executablePath;
    ReplaceFileExtension("txt", name);
    // The name now ends with ".txt", so size - 4 is the place of its dot and cannot underflow:
    // "/opt/app.bin" becomes "/opt/app.txt", then "/opt/app-crash-report.txt".
    name.insert(name.size() - 4, "-crash-report");
    return name;
}
