// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CrashReport.h"

#include <gtest/gtest.h>

namespace {

// Checks two functions that only build text: one makes a mailto link with subject and body filled
// in, the other derives the name of a report file from a program path. The first test pins the
// whole link, including the address as 16 hex digits, so 0x401A2B becomes 0000000000401A2B. The
// others cover reserved characters, an empty recipient and dots in paths.
TEST(CrashReport, MailLinkCarriesNameVersionAndAddress)
{
    const std::string link =
        BuildBugReportMailLink("bugs@example.org", "tessarin", "1.4.2", 0x401A2B, "The Tessarin developers");
    EXPECT_EQ(link, "mailto:bugs@example.org?&subject=tessarin%20v1.4.2%20Bug%20Report"
                    "&body=An%20exception%20occurred%20at%20address%200000000000401A2B"
                    "%0D%0APlease%20attach%20the%20saved%20crash%20report%20and%20provide%20the%20most%20possible%20"
                    "details%20about%20the%20bugAll%20these%20details%20will%20be%20useful%20for%20a%20quicker%20bug%20"
                    "correction%0D%0A%0D%0AThanks%20for%20the%20report%0D%0AThe%20Tessarin%20developers");
}

TEST(CrashReport, ReservedCharactersOfTheFieldsAreEncoded)
{
    // A raw & would start another link parameter and a raw # would end the query, so x&y=z must
    // become x%26y%3Dz.
    const std::string link = BuildBugReportMailLink("a@b", "x&y=z", "1?2", 0, "#sig");
    EXPECT_NE(link.find("subject=x%26y%3Dz%20v1%3F2%20Bug%20Report&body="), std::string::npos);
    EXPECT_NE(link.find("%23sig"), std::string::npos);
    // Without a recipient there is no link at all, just empty text.
    EXPECT_EQ(BuildBugReportMailLink("", "x", "1", 0, "s"), "");
}

// The report is a text file, and its proposed name says so.
TEST(CrashReport, ProposedReportName)
{
    EXPECT_EQ(ProposedCrashReportName("/opt/tools/app.exe"), "/opt/tools/app-crash-report.txt");
    EXPECT_EQ(ProposedCrashReportName("/usr/bin/tessarin"), "/usr/bin/tessarin-crash-report.txt");
    // The dot in the folder v1.2 is not taken for the start of an extension.
    EXPECT_EQ(ProposedCrashReportName("/home/me/v1.2/tessarin"), "/home/me/v1.2/tessarin-crash-report.txt");
}

} // namespace
