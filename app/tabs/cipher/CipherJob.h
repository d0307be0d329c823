// SPDX-License-Identifier: GPL-3.0-or-later
// The Cipher page's work without its window: what a run needs (taken on the GUI thread when the command
// starts), the key texts turned into bytes, the output names, and the run over every input item and row.
#pragma once

#include "cipher/CipherTable.h"
#include "platform/sys/LocalTime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CInputSource;
class IDataProvider;
namespace tessarin::sys {
class Event;
}

/** How a key, IV or authenticated-data text becomes bytes (the index of its format list). */
enum class CipherTextFormat : int
{
    Hex = 0,     ///< "Hex Buffer"
    Ascii = 1,   ///< "Ascii String": the UTF-8 bytes of the text
    Unicode = 2, ///< "Unicode String": the UTF-16LE bytes of the text
};

/**
 * The bytes of a key, IV or authenticated-data text; what names the field in the messages ("Key", "IV",
 * "\"Auth Data\""). An empty text gives no bytes. Hex text: an odd length (in characters) gives
 * "<what> invalid hex buffer: it's size is not a multiple of 2 !"; a character other than a hex digit or a
 * separator (blank, tab, line break, ':' or '-'), or an odd number of digits, gives
 * "<what> invalid hex buffer content !". Returns the error text, empty on success.
 */
std::string CipherTextToBytes(CipherTextFormat format, const std::string& text, const char* what,
                              std::vector<std::uint8_t>& bytes);

/** "yyyy_mm_dd_hh_mm_ss" of a local time. */
std::string FormatCipherTimeStamp(const tessarin::sys::LocalTime& time);

/**
 * The name of an output without ".bin" / ".hex": shortName, "_" and timeStamp when one is given ("_" only
 * after a non-empty name), ".", the cipher's name, ".", the mode's short name, and ".decoded" when decrypting.
 */
std::string MakeCipherOutputStem(const std::string& shortName, const std::string& timeStamp,
                                 const CipherTableRow& cipher, const CipherModeTableRow& mode,
                                 CipherDirection direction);

/** Result states of a list row. */
enum CipherRowState : std::uint32_t
{
    CipherRowDone = 0,
    CipherRowAuthenticated = 1,
    CipherRowFailed = 3,
};

/** One checked row of the list, as the command found it. */
struct CipherCheckedRow
{
    const CipherTableRow* cipher = nullptr;
    std::uint32_t state = 0;
};

/** Everything a run reads, taken on the GUI thread. */
struct CipherJobSettings
{
    int outputMode = 0; ///< 0 the list, 1 files beside the input, 2 files in outputFolder
    bool binary = true;
    bool hex = false;
    bool appendDateTime = false;
    std::string outputFolder; ///< mode 2: absolute, ending with '/'
    std::vector<std::uint8_t> key, iv, authData;
    const CipherModeTableRow* mode = nullptr;
    std::int32_t tagSize = 0;
    CipherPadding padding = CipherPadding::Default;
    CipherDirection direction = CipherDirection::Encrypt;
    std::vector<CipherCheckedRow> rows;
    bool showMessageOnSuccess = true;
};

/** What the run tells the page as it goes; called on the worker's thread. */
class ICipherJobReport
{
public:
    virtual ~ICipherJobReport() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetProgress(int percentage) = 0;
    /** The row's state, and its "Results" cell when text is given. */
    virtual void SetRowResult(const CipherTableRow* cipher, const std::string* text, std::uint32_t state) = 0;
};

struct CipherJobOutcome
{
    bool canceled = false;
    std::string errors;                 ///< collected lines, each ended by "\r\n"
    std::vector<std::string> generated; ///< files written, in order
    std::string lastOutputFolder;       ///< the folder of the last item's outputs
};

/** The clock of the output names; tests put a fixed one in place (null: the local time). */
class CipherClockSeam
{
public:
    static void Set(std::function<tessarin::sys::LocalTime()> clock);
    static tessarin::sys::LocalTime Now();
};

/**
 * Ciphers every item of source (its window, or each file of its built list) with every row of settings, in
 * order; tests cancel before each row. Writes outputs as settings says and reports each row's result.
 * source must be usable (no error text; lists built).
 */
CipherJobOutcome RunCipherJob(const CipherJobSettings& settings, CInputSource& source,
                              const tessarin::sys::Event& cancel, ICipherJobReport& report);
