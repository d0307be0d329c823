// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/WindowPlacement.h"

#include "framework/CIniSettingsStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using tessarin::test::TempDir;

namespace {

// Checks how a saved window position is fitted to the monitors and how it is stored in an ini
// file. The two work areas here, side by side and of different height, are the shared background
// of the fitting tests. A placement built by Normal goes through the fit, which keeps, cuts or
// moves its rectangle and may change its show command. The storage tests save a placement, look at
// the raw text, load it back, and then feed in damaged records.
const MonitorWorkAreas kTwoMonitors = GetMonitorsUnionRect({{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}});

// Fields other than the show command and the rectangle keep their defaults.
WindowPlacementData Normal(PlacementRect r, std::uint32_t show = kShowNormal)
{
    WindowPlacementData p;
    p.showCommand = show;
    p.normal = r;
    return p;
}

struct FitCase
{
    const char* name;
    PlacementRect normal;
    std::int32_t minWidth, minHeight;
    PlacementRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

// The visible part decides. At 2701 to 3201 just 499 columns lie left of the edge at 3200, fewer
// than the minimum of 500, so the window moves to the first monitor's corner with its size kept.
// At 2900 there are 300 visible against a minimum of 100, so it is cut at 3200; at 3150 there are
// 50, so it moves.
const FitCase kFits[] = {
    {"InsideKept", {100, 100, 600, 500}, 500, 400, {100, 100, 600, 500}},
    {"OnSecondMonitorKept", {2000, 10, 2500, 410}, 500, 400, {2000, 10, 2500, 410}},
    {"StickingOutByOnePixelMoved", {2701, 100, 3201, 500}, 500, 400, {0, 0, 500, 400}},
    {"MostlyVisibleCut", {2900, 100, 3400, 500}, 100, 100, {2900, 100, 3200, 500}},
    {"TooLittleVisibleMoved", {3150, 100, 3650, 500}, 100, 100, {0, 0, 500, 400}},
    {"MonitorGoneMoved", {5000, 5000, 5500, 5400}, 100, 100, {0, 0, 500, 400}},
};

class Fit : public ::testing::TestWithParam<FitCase>
{};

TEST_P(Fit, KeepsTheWindowOnTheMonitors)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitWindowPlacement(Normal(c.normal), kTwoMonitors, c.minWidth, c.minHeight).normal, c.expected);
}

INSTANTIATE_TEST_SUITE_P(WindowPlacement, Fit, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlacement, UnionAndFirstMonitor)
{
    EXPECT_EQ(kTwoMonitors.first, (PlacementRect{0, 0, 1920, 1040}));
    EXPECT_EQ(kTwoMonitors.unionRect, (PlacementRect{0, 0, 3200, 1040}));
    // The empty area is ignored; otherwise the union would start at 0, 0.
    const auto withEmpty = GetMonitorsUnionRect({{0, 0, 0, 0}, {10, 10, 20, 20}});
    EXPECT_EQ(withEmpty.unionRect, (PlacementRect{10, 10, 20, 20}));
    std::int32_t left = 0, top = 0;
    CenterInWorkArea({0, 0, 1920, 1040}, 501, 401, left, top);
    // (1920 - 501) / 2 is 709.5 and (1040 - 401) / 2 is 319.5; both are rounded down.
    EXPECT_EQ(left, 709);
    EXPECT_EQ(top, 319);
}

TEST(WindowPlacement, MinimisedRestoresNormal)
{
    // A window saved in one of these states would come back minimised, so the fit turns them into
    // the normal state. The maximised state is kept.
    for (std::uint32_t show : {kShowMinimized, kShowMinimize, kShowMinNoActive})
        EXPECT_EQ(FitWindowPlacement(Normal({0, 0, 10, 10}, show), kTwoMonitors, 1, 1).showCommand, kShowNormal);
    EXPECT_EQ(FitWindowPlacement(Normal({0, 0, 10, 10}, kShowMaximized), kTwoMonitors, 1, 1).showCommand,
              kShowMaximized);
}

TEST(WindowPlacement, RecordRoundTripsThroughTheIniFile)
{
    TempDir dir;
    const std::string ini = dir.File("t.ini");
    WindowPlacementData p = Normal({-10, 20, 530, 420}, kShowMaximized);
    p.flags = 2;
    p.maxX = -1;
    p.maxY = -1;
    ASSERT_TRUE(SaveWindowPlacementData(ini, p));
    CIniSettingsStore store(ini);
    store.SetSection("Options");
    std::string text;
    store.ReadString("DialogPlacement", "", text);
    // Eleven 32-bit values, low byte first: the record size 2C (44 bytes), flags, show command,
    // two zeros, maxX and maxY as -1, then the rectangle. F6FFFFFF is -10 and 12020000 is 0x212,
    // or 530.
    EXPECT_EQ(text, "2C00000002000000030000000000000000000000FFFFFFFFFFFFFFFFF6FFFFFF140000001202000"
                    "0A4010000");
    WindowPlacementData back;
    ASSERT_TRUE(LoadWindowPlacementData(ini, back));
    EXPECT_EQ(back, p);
}

TEST(WindowPlacement, DamagedValuesAreMissing)
{
    TempDir dir;
    const std::string ini = dir.File("t.ini");
    WindowPlacementData p;
    EXPECT_FALSE(LoadWindowPlacementData(ini, p));
    CIniSettingsStore store(ini);
    store.SetSection("Options");
    const std::string good = "2C000000000000000100000000000000000000000000000000000000000000000000000064000000640000"
                             "00";
    ASSERT_EQ(good.size(), 88u);
    // Two hex digits are one byte, so 86 of them fall one byte short of the 44-byte record.
    ASSERT_TRUE(store.WriteString("DialogPlacement", good.substr(0, 86))); // 43 bytes
    EXPECT_FALSE(LoadWindowPlacementData(ini, p));
    // The length is right here, but the size stored in the first field is 45 instead of 44.
    ASSERT_TRUE(store.WriteString("DialogPlacement", "2D" + good.substr(2)));
    EXPECT_FALSE(LoadWindowPlacementData(ini, p));
    // The unaltered record loads, which ties the two refusals above to the damage.
    ASSERT_TRUE(store.WriteString("DialogPlacement", good));
    EXPECT_TRUE(LoadWindowPlacementData(ini, p));
    EXPECT_EQ(p.normal, (PlacementRect{0, 0, 100, 100}));
}

} // namespace
