// SPDX-License-Identifier: GPL-3.0-or-later
// The persisted options: one field per key of the ini section "Options", loaded once and saved on close.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/**
 * The program's options. The fields are public: the pages and the input source read and change them.
 * A page's worker never reads this object: its command copies what it needs on the GUI thread.
 */
class COptions
{
public:
    int InputType = 0;
    /** Ids of the checked hash rows; Load fills every row's id when the key is empty or missing. */
    std::vector<uint32_t> SelectedHashes;
    int HashCaseFormat = 0;
    int HashOutputType = 0;
    int HashSingleOutputFileUseRelativePath = 1;
    int HashVerifyType = 0;
    int HashCrcCustomLen = 32;
    uint64_t HashCrcCustomPoly = 0x04C11DB7;
    uint64_t HashCrcCustomInit = 0xFFFFFFFF;
    int HashCrcCustomRefIn = 1;
    int HashCrcCustomRefOut = 1;
    uint64_t HashCrcCustomXorOut = 0xFFFFFFFF;
    /** Ids of the checked cipher rows; Load fills every row's id when the key is empty or missing. */
    std::vector<uint32_t> SelectedCiphers;
    int CipherMode = 1;
    int CipherPadding = 5;
    int CipherOutputMode = 0;
    int CipherOutputBin = 1;
    int CipherOutputHex = 0;
    int CipherAppendDateTimeToGeneratedFile = 0;
    int Base64UrlMode = 0;
    int Base64OutputMode = 0;
    int FolderIncludeSubDirectories = 0;
    int FolderDirectoriesIncludeFiltersEnabled = 0;
    int FolderDirectoriesExcludeFiltersEnabled = 0;
    std::string FolderDirectoriesIncludeFilters;
    std::string FolderDirectoriesExcludeFilters;
    int ShowMessageBoxOnSuccess = 1;

    /** Reads every key of "Options" (missing keys keep their defaults); 1 when every read succeeded. */
    int Load(const std::string& iniPath);
    /** Writes every key of "Options" in one rewrite of the file; 1, or 0 (file unchanged) with the reason. */
    [[nodiscard]] int Save(const std::string& iniPath, std::string* errorText = nullptr) const;

    /** Parses an id list as "SelectedHashes" holds it; an empty text gives allIds. At most maxCount ids. */
    static std::vector<uint32_t> ParseIdList(const std::string& text, const std::vector<uint32_t>& allIds,
                                             size_t maxCount);
    /** Writes an id list as "SelectedHashes" holds it: decimal ids joined by ','. */
    static std::string FormatIdList(const std::vector<uint32_t>& ids);
};

/** The ids of every hash row, in the table's display order. */
std::vector<uint32_t> AllHashRowIds();
/** The ids of every cipher row, in the table's display order. */
std::vector<uint32_t> AllCipherRowIds();
