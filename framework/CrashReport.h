// SPDX-License-Identifier: GPL-3.0-or-later
// The crash report offered at the next start (the signal handler is platform/sys/CrashHook.h): its texts and
// the bug-report mail link.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/** The question shown when a report from an earlier run is found. */
inline constexpr const char* kCrashReportQuestion =
    "An exception has occurred.\r\nDo you want to save a crash report file to report error to author ?";
inline constexpr const char* kCrashReportCaption = "Exception";
inline constexpr const char* kCrashMailErrorText = "Error launching default mail client";

/**
 * "mailto:" address "?&subject=" "<exe> v<version> Bug Report" "&body=An exception occurred at address <addr>"
 * and the fixed request text ending with signature; the subject and body are percent-encoded (so "\r\n"
 * becomes %0D%0A). address is 16 upper-case hex digits. Empty when mailAddress is empty (no link to offer).
 */
std::string BuildBugReportMailLink(std::string_view mailAddress, std::string_view executableName,
                                   std::string_view shortVersion, std::uint64_t instructionAddress,
                                   std::string_view signature);

/** The file proposed for saving a report, a text file: "/usr/bin/tessarin" gives "/usr/bin/tessarin-crash-report.txt".
 */
std::string ProposedCrashReportName(const std::string& executablePath);
