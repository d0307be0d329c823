// SPDX-License-Identifier: GPL-3.0-or-later
// The Hash page's Generate run without its window: what a run needs (taken on the GUI thread when the command
// starts), and the run over every input item and checked row, delivering each value to the list, to one file
// per input and row, to a hash-list file, or comparing it with a typed value.
#pragma once

#include "hashing/CrcCatalogue.h"
#include "hashing/HashAlgorithmTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CCrcCatalogCache;
class CInputSource;
namespace tessarin::sys {
class Event;
}

/** Where Generate puts the values. */
enum HashOutputMode : int
{
    HashOutput_List = 0,     ///< the "Results" cells
    HashOutput_Files = 1,    ///< one file per input and row: "<input path>.<row name>"
    HashOutput_HashList = 2, ///< one hash-list file
};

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
    int outputMode = HashOutput_List;
    /** Single-value verification: compare every value with compareValue (blanks trimmed) instead of output. */
    bool compare = false;
    std::string compareValue;
    bool lowerCase = false;
    /** Mode 2: paths relative to the input's root folder. */
    bool relativePaths = false;
    /** Mode 2: the hash-list file to write (absolute). */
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
};

/** What the run tells the page as it goes; called on the worker's thread. */
class IHashJobReport
{
public:
    virtual ~IHashJobReport() = default;
    /** At most about 20 status and progress updates a second arrive; the final ones always do. */
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetProgress(int percentage) = 0;
    /** Every row's "Results" cell emptied and its state neutral: once, before the first value. */
    virtual void ClearRowResults() = 0;
    /** A row's "Results" cell and state (single inputs only). */
    virtual void SetRowResult(const HashAlgorithmEntry* row, const std::string& text, uint32_t state) = 0;
};

struct HashJobOutcome
{
    /** The loop over the items ran to its end (a final message is due). */
    bool finished = false;
    bool canceled = false;
    /** A failure before the first item: the error box to show (the run then ended without a final message). */
    std::string failure;
    /** Per-item failures, each line ended by "\r\n". */
    std::string errors;
    /** Mode 1: the files written, in order. */
    std::vector<std::string> generated;
    /** Mode 1: the folder of the last file written, ending with '/'. */
    std::string lastOutputFolder;
    /** Mode 2: the list file was written (committed over listPath). */
    bool listWritten = false;
    /** Compare mode: the names of the matching rows, ", " between them (" of <file>" for a list input). */
    std::string matches;
};

/** The name of a row in files and messages: the CRC Custom row carries its parameter suffix. */
std::string HashRowDisplayName(const HashAlgorithmEntry& row, const std::optional<CrcParameters>& crcCustom);

/**
 * One Generate (or compare) run over source, as settings says; tests cancel before each row. The checks come
 * first (CRC Custom parameters with its row checked, HMAC key, the source's error text, the file list), then
 * the hash-list file is started; it replaces an older list only once a line was written to it. catalog: the
 * page's catalogue CRC engines.
 */
HashJobOutcome RunHashGenerate(const HashJobSettings& settings, CInputSource& source,
                               const tessarin::sys::Event& cancel, IHashJobReport& report, CCrcCatalogCache& catalog);
