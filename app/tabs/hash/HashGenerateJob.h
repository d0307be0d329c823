// SPDX-License-Identifier: GPL-3.0-or-later
// The Hash page's Generate run without its window: what a run needs (taken on the GUI thread when the command
// starts), and the run over every input item and checked row, delivering each value to the list, to one file
// per input and row, to a hash-list file, or comparing it with a typed value, and its final message.
#pragma once

#include "app/tabs/hash/HashReport.h"
#include "app/tabs/shared/OutputMode.h"
#include "hashing/CrcCatalogue.h"
#include "hashing/HashAlgorithmTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CCrcCatalogCache;
class CInputSource;

/** Result states of a list row (its "Results" cell colour). */
enum HashRowState : uint32_t
{
    HashRowNeutral = 0,
    HashRowMatch = 1,
    HashRowMismatch = 2,
};

/** Everything a run reads, taken on the GUI thread. */
struct HashJobSettings
{
    /** OutputMode_Buffer (the "Results" cells), OutputMode_NextToInput (one file per input and row: "<input
     * path>.<row name>") or OutputMode_HashList (one hash-list file). */
    int outputMode = OutputMode_Buffer;
    /** Single-value verification: compare every value with compareValue (blanks trimmed) instead of output. */
    bool compare = false;
    std::string compareValue;
    bool lowerCase = false;
    /** Hash-list mode: paths relative to the input's root folder. */
    bool relativePaths = false;
    /** Hash-list mode: the hash-list file to write (absolute). */
    std::string listPath;
    /** The checked rows, in list order. */
    std::vector<const HashAlgorithmEntry*> rows;
    /** The CRC Custom parameters as the page read them; none when a field was invalid. */
    std::optional<CrcParameters> crcCustom;
    bool useHmac = false;
    int hmacForm = 0; ///< HashKeyForm
    std::string hmacText;
    /** A single input's path (a File input); empty for typed buffers. */
    std::string sourcePath;
    /** A single input's name for the status text; empty for typed buffers. */
    std::string sourceShortName;
    /** "HASH generation completed" after a run into the list. */
    bool showMessageOnSuccess = true;
};

struct HashJobOutcome
{
    /** The loop over the items ran to its end (its final message was shown). */
    bool finished = false;
    bool canceled = false;
    /** Per-item failures, each line ended by "\r\n". */
    std::string errors;
    /** Files mode: the files written, in order. */
    std::vector<std::string> generated;
    /** Files mode: the folder of the last file written, ending with '/'. */
    std::string lastOutputFolder;
    /** Hash-list mode: the list file was written (committed over listPath). */
    bool listWritten = false;
    /** Compare mode: the names of the matching rows, ", " between them (" of <file>" for a list input). */
    std::string matches;
};

/** The name of a row in files and hash-list lines: the CRC Custom row carries its parameter suffix. */
std::string HashRowFileName(const HashAlgorithmEntry& row, const std::optional<CrcParameters>& crcCustom);

/** The message of a single-value verification that matched: at most 255 characters. */
std::string HashMatchMessage(const std::string& matches);

/**
 * One Generate (or compare) run over source, as settings says, from its checks to its final message. The checks
 * come first (CRC Custom parameters with its row checked, HMAC key, the source, the file list), then the
 * hash-list file is started; it replaces an older list only when the run was not cancelled and a line was
 * written to it. Each file of the files mode is put in place whole, or not at all. After a cancel nothing more
 * is computed, but the list's remaining files are still opened, and one that cannot be is an error line.
 * catalog: the page's catalogue CRC engines.
 */
HashJobOutcome RunHashGenerate(const HashJobSettings& settings, CInputSource& source, IHashReport& report,
                               CCrcCatalogCache& catalog);
