// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's placement between runs: the 44-byte record stored as 88 hex digits under "DialogPlacement"
// in section "Options", and the fit of a stored placement to the monitors' work areas. The window side
// (reading and applying geometry) lives in framework/ui.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PlacementRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const PlacementRect&, const PlacementRect&) = default;
};

// Show states as stored in the record.
inline constexpr std::uint32_t kShowNormal = 1;
inline constexpr std::uint32_t kShowMinimized = 2;
inline constexpr std::uint32_t kShowMaximized = 3;
inline constexpr std::uint32_t kShowMinimize = 6;
inline constexpr std::uint32_t kShowMinNoActive = 7;

struct WindowPlacementData
{
    static constexpr std::uint32_t kRecordSize = 44;

    std::uint32_t length = kRecordSize;
    std::uint32_t flags = 0;
    std::uint32_t showCommand = kShowNormal;
    std::int32_t minX = 0, minY = 0; // minimised position
    std::int32_t maxX = 0, maxY = 0; // maximised position
    PlacementRect normal;            // the restored (normal) rectangle
    friend bool operator==(const WindowPlacementData&, const WindowPlacementData&) = default;
};

/** The record's 44 bytes, each field 32-bit little-endian. */
std::array<std::uint8_t, WindowPlacementData::kRecordSize> EncodeWindowPlacement(const WindowPlacementData& p);
/** False unless exactly 44 bytes are given and the length field is 44. */
bool DecodeWindowPlacement(const std::uint8_t* bytes, std::size_t count, WindowPlacementData& p);

/** Writes the record under "DialogPlacement" in "Options" of the ini file; the write's result (why not in errorText).
 */
[[nodiscard]] bool SaveWindowPlacementData(const std::string& iniPath, const WindowPlacementData& p,
                                           std::string* errorText = nullptr);
/** Reads it back; false when missing, not 44 bytes, or with a wrong length field. */
bool LoadWindowPlacementData(const std::string& iniPath, WindowPlacementData& p);

struct MonitorWorkAreas
{
    PlacementRect first;     // the primary monitor's work area
    PlacementRect unionRect; // the union of every monitor's work area
};

/** first = the first area, unionRect = the union of all (empty areas add nothing). */
MonitorWorkAreas GetMonitorsUnionRect(const std::vector<PlacementRect>& workAreas);

/** Top-left corner that centres a window of the given size in area (halves rounded towards zero). */
void CenterInWorkArea(const PlacementRect& area, std::int32_t width, std::int32_t height, std::int32_t& left,
                      std::int32_t& top);

/**
 * The placement to apply: a minimised show state becomes normal; a normal rectangle inside the union is kept;
 * one sticking out is cut to the visible part when that part is at least min(minVisibleWidth, its width)
 * wide and min(minVisibleHeight, its height) high, else moved (size kept) to the union's top-left corner.
 */
WindowPlacementData FitWindowPlacement(const WindowPlacementData& stored, const MonitorWorkAreas& monitors,
                                       std::int32_t minVisibleWidth, std::int32_t minVisibleHeight);
