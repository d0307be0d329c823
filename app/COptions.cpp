// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/COptions.h"

#include "framework/CIniSettingsStore.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Moves the options between a COptions object and one ini section. Tables pair each numeric key
// name with a pointer to its field, and Load and Save walk the same tables in the same order, so a
// numeric option is named once for both directions. The filter strings and the two id lists are
// handled by name in both methods. ParseIdList and FormatIdList turn the id lists from and to
// text.
constexpr const char* kSection = "Options";
// Upper bound on the ids Load takes from the "SelectedHashes" text; ids after the 173rd are
// dropped.
constexpr size_t kMaxHashIds = 173;
constexpr size_t kMaxCipherIds = 61;

struct IntKey
{
    const char* name;
    // A pointer to member, so one constant table serves every COptions object: this->*key.field
    // picks the field at run time.
    int COptions::*field;
};
struct UInt64Key
{
    const char* name;
    uint64_t COptions::*field;
};

// The keys in the order they are read from and written to the file.
constexpr IntKey kLeadingInts[] = {
    {"InputType", &COptions::InputType},
    {"FolderIncludeSubDirectories", &COptions::FolderIncludeSubDirectories},
    {"FolderDirectoriesIncludeFiltersEnabled", &COptions::FolderDirectoriesIncludeFiltersEnabled},
    {"FolderDirectoriesExcludeFiltersEnabled", &COptions::FolderDirectoriesExcludeFiltersEnabled},
};
constexpr IntKey kHashInts[] = {
    {"HashOutputType", &COptions::HashOutputType},
    {"HashSingleOutputFileUseRelativePath", &COptions::HashSingleOutputFileUseRelativePath},
    {"HashVerifyType", &COptions::HashVerifyType},
    {"HashCaseFormat", &COptions::HashCaseFormat},
    {"HashCrcCustomLen", &COptions::HashCrcCustomLen},
};
// The CRC keys stand apart because 64-bit and int keys alternate in the file order, which one
// typed table can't express.
constexpr UInt64Key kCrcPoly = {"HashCrcCustomPoly", &COptions::HashCrcCustomPoly};
constexpr UInt64Key kCrcInit = {"HashCrcCustomInit", &COptions::HashCrcCustomInit};
constexpr IntKey kCrcRefs[] = {
    {"HashCrcCustomRefIn", &COptions::HashCrcCustomRefIn},
    {"HashCrcCustomRefOut", &COptions::HashCrcCustomRefOut},
};
constexpr UInt64Key kCrcXorOut = {"HashCrcCustomXorOut", &COptions::HashCrcCustomXorOut};
constexpr IntKey kTrailingInts[] = {
    {"CipherMode", &COptions::CipherMode},
    {"CipherPadding", &COptions::CipherPadding},
    {"CipherOutputMode", &COptions::CipherOutputMode},
    {"CipherOutputBin", &COptions::CipherOutputBin},
    {"CipherOutputHex", &COptions::CipherOutputHex},
    {"CipherAppendDateTimeToGeneratedFile", &COptions::CipherAppendDateTimeToGeneratedFile},
    {"Base64OutputMode", &COptions::Base64OutputMode},
    {"Base64UrlMode", &COptions::Base64UrlMode},
    {"ShowMessageBoxOnSuccess", &COptions::ShowMessageBoxOnSuccess},
};

} // namespace

// Splits at commas and keeps the numbers in text order, duplicates included. "5,,7" gives 5 and 7;
// a lone "," gives an empty list, as only an empty text selects allIds.
std::vector<uint32_t> COptions::ParseIdList(const std::string& text, const std::vector<uint32_t>& allIds,
                                            size_t maxCount)
{
    if (text.empty())
        return allIds;
    std::vector<uint32_t> ids;
    size_t start = 0;
    // The <= lets a trailing comma yield one last empty piece; the loop ends once start is size +
    // 1. maxCount counts stored ids, not pieces.
    while (start <= text.size() && ids.size() < maxCount) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        unsigned id = 0;
        // A piece that doesn't start with a number is skipped; text after the digits is ignored,
        // so "12x" gives 12.
        if (std::sscanf(piece.c_str(), "%u", &id) == 1)
            ids.push_back(id);
        start = end + 1;
    }
    return ids;
}

// An empty list gives an empty text, which ParseIdList reads back as all ids.
std::string COptions::FormatIdList(const std::vector<uint32_t>& ids)
{
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text;
}

// A failed read sets the result to 0 but doesn't stop the rest from being read.
int COptions::Load(const std::string& iniPath)
{
    CIniSettingsStore store(iniPath);
    store.SetSection(kSection);
    int ok = 1;
    const auto readInt = [&](const IntKey& key) {
        // The field's present value is the default, copied first because the same field also
        // receives the result.
        const int fallback = this->*key.field;
        if (!store.ReadInt(key.name, fallback, this->*key.field))
            ok = 0;
    };
    const auto readUInt64 = [&](const UInt64Key& key) {
        const uint64_t fallback = this->*key.field;
        if (!store.ReadUInt64(key.name, fallback, this->*key.field))
            ok = 0;
    };
    const auto readString = [&](const char* name, std::string& field) {
        std::string value;
        if (!store.ReadString(name, field, value))
            ok = 0;
        field = value;
    };

    for (const IntKey& key : kLeadingInts)
        readInt(key);
    readString("FolderDirectoriesIncludeFilters", FolderDirectoriesIncludeFilters);
    readString("FolderDirectoriesExcludeFilters", FolderDirectoriesExcludeFilters);
    for (const IntKey& key : kHashInts)
        readInt(key);
    readUInt64(kCrcPoly);
    readUInt64(kCrcInit);
    for (const IntKey& key : kCrcRefs)
        readInt(key);
    readUInt64(kCrcXorOut);

    // Both start empty, so a missing key reaches ParseIdList as empty text and selects every row.
    std::string hashes;
    std::string ciphers;
    readString("SelectedHashes", hashes);
    readString("SelectedCiphers", ciphers);
    SelectedHashes = ParseIdList(hashes, AllHashRowIds(), kMaxHashIds);
    SelectedCiphers = ParseIdList(ciphers, AllCipherRowIds(), kMaxCipherIds);

    for (const IntKey& key : kTrailingInts)
        readInt(key);
    return ok;
}

// Gathers all pairs in memory first, then hands them to the store in a single call.
int COptions::Save(const std::string& iniPath, std::string* errorText) const
{
    // One rewrite for every key: a failure leaves the file as it was, not half updated.
    std::vector<std::pair<std::string, std::string>> values;
    const auto addInt = [&](const IntKey& key) { values.emplace_back(key.name, std::to_string(this->*key.field)); };
    const auto addUInt64 = [&](const UInt64Key& key) {
        // Written in decimal: the default polynomial 0x04C11DB7 becomes 79764919.
        values.emplace_back(key.name, std::to_string(this->*key.field));
    };
    for (const IntKey& key : kLeadingInts)
        addInt(key);
    values.emplace_back("FolderDirectoriesIncludeFilters", FolderDirectoriesIncludeFilters);
    values.emplace_back("FolderDirectoriesExcludeFilters", FolderDirectoriesExcludeFilters);
    for (const IntKey& key : kHashInts)
        addInt(key);
    addUInt64(kCrcPoly);
    addUInt64(kCrcInit);
    for (const IntKey& key : kCrcRefs)
        addInt(key);
    addUInt64(kCrcXorOut);
    values.emplace_back("SelectedHashes", FormatIdList(SelectedHashes));
    values.emplace_back("SelectedCiphers", FormatIdList(SelectedCiphers));
    for (const IntKey& key : kTrailingInts)
        addInt(key);
    CIniSettingsStore store(iniPath);
    if (store.WriteSectionStrings(kSection, values))
        return 1;
    // The reason is optional, and errorText is left untouched on success.
    if (errorText)
        *errorText = store.LastErrorText();
    return 0;
}
