// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/WindowPlacement.h"

#include "framework/CIniSettingsStore.h"

#include <algorithm>

namespace {

// Converts a window placement to and from a fixed byte record, keeps that record in an ini file
// and fits a placement to the monitors. Saving encodes and then writes; loading reads and then
// lets DecodeWindowPlacement accept or reject the bytes. Loading does not adjust anything: the
// caller passes the result to FitWindowPlacement, with the areas gathered by GetMonitorsUnionRect.
// The functions share only the section and key names, which must stay the same for stored records
// to be found.
constexpr const char* kSection = "Options";
constexpr const char* kKey = "DialogPlacement";

// Shifts fix the byte order whatever the host's own is: 44 becomes 2C 00 00 00.
void Put(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Get(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a promoted int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t GetSigned(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(Get(p));
}

PlacementRect Intersect(const PlacementRect& a, const PlacementRect& b)
{
    // Rectangles that do not meet give left beyond right or top beyond bottom. These become the
    // all-zero rectangle, so callers see a width of 0 and not a negative one.
    PlacementRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? PlacementRect{} : r;
}

} // namespace

std::array<std::uint8_t, WindowPlacementData::kRecordSize> EncodeWindowPlacement(const WindowPlacementData& p)
{
    std::array<std::uint8_t, WindowPlacementData::kRecordSize> bytes{};
    // The order here is the stored layout and must agree with the offsets in
    // DecodeWindowPlacement: normal.left is entry 7, hence byte 28.
    const std::uint32_t fields[11] = {p.length,
                                      p.flags,
                                      p.showCommand,
                                      static_cast<std::uint32_t>(p.minX),
                                      static_cast<std::uint32_t>(p.minY),
                                      static_cast<std::uint32_t>(p.maxX),
                                      static_cast<std::uint32_t>(p.maxY),
                                      static_cast<std::uint32_t>(p.normal.left),
                                      static_cast<std::uint32_t>(p.normal.top),
                                      static_cast<std::uint32_t>(p.normal.right),
                                      static_cast<std::uint32_t>(p.normal.bottom)};
    for (int i = 0; i < 11; ++i)
        Put(bytes.data() + 4 * i, fields[i]);
    return bytes;
}

bool DecodeWindowPlacement(const std::uint8_t* bytes, std::size_t count, WindowPlacementData& p)
{
    // The pointer and count are checked before Get reads four bytes. On failure p is left
    // untouched, so a caller's defaults survive.
    if (!bytes || count != WindowPlacementData::kRecordSize || Get(bytes) != WindowPlacementData::kRecordSize)
        return false;
    p.length = Get(bytes);
    p.flags = Get(bytes + 4);
    p.showCommand = Get(bytes + 8);
    p.minX = GetSigned(bytes + 12);
    p.minY = GetSigned(bytes + 16);
    p.maxX = GetSigned(bytes + 20);
    p.maxY = GetSigned(bytes + 24);
    p.normal = {GetSigned(bytes + 28), GetSigned(bytes + 32), GetSigned(bytes + 36), GetSigned(bytes + 40)};
    return true;
}

bool SaveWindowPlacementData(const std::string& iniPath, const WindowPlacementData& p, std::string* errorText)
{
    // Works on a copy so the length can be forced without changing the caller's data; a record
    // with another length would be refused on loading.
    WindowPlacementData record = p;
    record.length = WindowPlacementData::kRecordSize;
    const auto bytes = EncodeWindowPlacement(record);
    CIniSettingsStore store(iniPath);
    store.SetSection(kSection);
    const bool written = store.WriteBinary(kKey, bytes.data(), bytes.size());
    if (!written && errorText)
        *errorText = store.LastErrorText();
    return written;
}

bool LoadWindowPlacementData(const std::string& iniPath, WindowPlacementData& p)
{
    std::uint8_t bytes[WindowPlacementData::kRecordSize] = {};
    std::size_t count = 0;
    CIniSettingsStore store(iniPath);
    store.SetSection(kSection);
    if (!store.ReadBinary(kKey, bytes, sizeof bytes, count))
        return false;
    return DecodeWindowPlacement(bytes, count, p);
}

MonitorWorkAreas GetMonitorsUnionRect(const std::vector<PlacementRect>& workAreas)
{
    MonitorWorkAreas result;
    bool first = true;
    for (const PlacementRect& area : workAreas) {
        // Taken before the empty check, so first is the first area given even if that one is
        // empty.
        if (first) {
            result.first = area;
            first = false;
        }
        if (area.IsEmpty())
            continue;
        // The first non-empty area replaces the zero rectangle outright. Merging with the zeros
        // would pull the union to the origin: a lone area from 1920 to 3840 would start at 0.
        if (result.unionRect.IsEmpty()) {
            result.unionRect = area;
        } else {
            result.unionRect.left = std::min(result.unionRect.left, area.left);
            result.unionRect.top = std::min(result.unionRect.top, area.top);
            result.unionRect.right = std::max(result.unionRect.right, area.right);
            result.unionRect.bottom = std::max(result.unionRect.bottom, area.bottom);
        }
    }
    return result;
}

void CenterInWorkArea(const PlacementRect& area, std::int32_t width, std::int32_t height, std::int32_t& left,
                      std::int32_t& top)
{
    // A window larger than the area gets a negative offset and overhangs both sides: width 2000 in
    // 0..1920 gives left -40.
    left = area.left + (area.Width() - width) / 2;
    top = area.top + (area.Height() - height) / 2;
}

WindowPlacementData FitWindowPlacement(const WindowPlacementData& stored, const MonitorWorkAreas& monitors,
                                       std::int32_t minVisibleWidth, std::int32_t minVisibleHeight)
{
    WindowPlacementData p = stored;
    if (p.showCommand == kShowMinimized || p.showCommand == kShowMinimize || p.showCommand == kShowMinNoActive)
        p.showCommand = kShowNormal;
    // Equality means nothing was cut off. An all-zero normal rectangle also passes here unchanged,
    // as its intersection is all zero too.
    const PlacementRect visible = Intersect(p.normal, monitors.unionRect);
    if (visible == p.normal)
        return p;
    // Compared as unsigned numbers, so a negative size never passes as small.
    const auto width = static_cast<std::uint32_t>(p.normal.Width());
    const auto height = static_cast<std::uint32_t>(p.normal.Height());
    // Capped at the window's own size, so a window 60 wide with a minimum of 100 needs only 60
    // visible.
    const std::uint32_t needWidth = std::min(static_cast<std::uint32_t>(minVisibleWidth), width);
    const std::uint32_t needHeight = std::min(static_cast<std::uint32_t>(minVisibleHeight), height);
    // With a union 1920 wide, a minimum of 100 and enough height visible, a window at 1800..2600
    // shows 120 and is cut to 1800..1920; one at 1850..2650 shows 70 and is moved.
    if (static_cast<std::uint32_t>(visible.Width()) < needWidth ||
        static_cast<std::uint32_t>(visible.Height()) < needHeight) {
        p.normal = {monitors.unionRect.left, monitors.unionRect.top, monitors.unionRect.left + p.normal.Width(),
                    monitors.unionRect.top + p.normal.Height()};
    } else {
        p.normal = visible;
    }
    return p;
}
