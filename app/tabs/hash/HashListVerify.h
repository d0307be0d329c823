// SPDX-License-Identifier: GPL-3.0-or-later
// Verifying a hash-list file without a window: its lines read one by one, each entry's file hashed and its
// value compared with the one written, and the errors of the faulty lines collected with their line numbers.
#pragma once

#include "app/tabs/hash/HashReport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CCrcCatalogCache;

/** The state of a verified entry (also the second item-data value of its results row). */
enum HashVerifyState : std::uint32_t
{
    HashVerifyMatch = 1,
    HashVerifyMismatch = 2,
};

/** One entry line that could be computed. */
struct HashVerifyResult
{
    std::string path;      ///< as written in the line ('\' already taken as '/')
    std::string name;      ///< the algorithm name as written
    std::string reference; ///< the text after the second '|'
    std::string computed;  ///< empty when the computation failed
    std::uint32_t state = HashVerifyMismatch;

    bool operator==(const HashVerifyResult&) const = default;
};

/** What a verification reads, taken on the GUI thread. */
struct HashListVerifySettings
{
    std::string path; ///< the hash-list file
    /** "Use HMAC" on: the tab's key, for "@HMAC=" lines with an empty value. */
    std::optional<std::vector<std::uint8_t>> tabKey;
};

struct HashListVerifyOutcome
{
    bool fileMissing = false;        ///< the list file does not exist
    bool readFailed = false;         ///< the list file could not be read
    bool canceled = false;           ///< the cancel event stopped the reading
    bool rootPromptCanceled = false; ///< the user cancelled the root prompt (status "Operation Canceled" is set)
    std::string errors;              ///< one entry per faulty line, each ended by "\r\n"
    /** The error box to show at the end ("Error file ...", "Error reading content of ...", the errors), or "". */
    std::string message;
    std::vector<HashVerifyResult> results; ///< in file order
};

/**
 * Reads the hash-list file settings.path line by line and verifies every entry; the report's cancel event is
 * tested before each line. Status "Generating <name> for <file>..." per entry; progress by lines. The page then
 * sets its final status and shows message and the results.
 */
HashListVerifyOutcome RunHashListVerify(const HashListVerifySettings& settings, IHashReport& report,
                                        CCrcCatalogCache& catalog);
