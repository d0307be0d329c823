// SPDX-License-Identifier: GPL-3.0-or-later
// The Cipher page's work without its window: what a run needs (taken on the GUI thread when the command
// starts), the key texts turned into bytes, the output names, and the run over every input item and row.
#pragma once

#include "app/tabs/shared/OutputMode.h"
#include "app/tabs/shared/RunReport.h"
#include "cipher/CipherTable.h"
#include "platform/sys/LocalTime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CInputSource;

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
    /** The list's "Results" cells, files beside each input, or files in outputFolder. */
    OutputMode outputMode = OutputMode_Buffer;
    bool binary = true;
    bool hex = false;
    bool appendDateTime = false;
    std::string outputFolder; ///< OutputMode_SingleFolder: absolute, ending with '/'
    std::vector<std::uint8_t> key, iv, authData;
    const CipherModeTableRow* mode = nullptr;
    std::int32_t tagSize = 0;
    CipherPadding padding = CipherPadding::Default;
    CipherDirection direction = CipherDirection::Encrypt;
    std::vector<CipherCheckedRow> rows;
    bool showMessageOnSuccess = true;
};

/** The run's reports to the page: the shared ones and the list's rows; called on the worker's thread. */
class ICipherJobReport : public IRunReport
{
public:
    /** Before the first item: every "Results" cell empty and every row's state neutral. */
    virtual void ResetRows() = 0;
    /** The row's state, and its "Results" cell when text is given (the report may take the text: it can be megabytes).
     */
    virtual void SetRowResult(const CipherTableRow* cipher, std::string* text, std::uint32_t state) = 0;
};

/** The clock of the output names; tests put a fixed one in place (null: the local time). */
class CipherClockSeam
{
public:
    static void Set(std::function<tessarin::sys::LocalTime()> clock);
    static tessarin::sys::LocalTime Now();
};

/**
 * One Encode or Decode: every item of source (its window, or each file of its list) with every row of settings,
 * in order, the outputs written as settings says, each row's result reported; then the end status, the errors
 * and the offer to show the written files (or the success box of a list output). A cancel is seen before each
 * row, and a row whose engine failed after the cancel is cancelled, not failed. source must be usable.
 */
void RunCipherJob(const CipherJobSettings& settings, CInputSource& source, ICipherJobReport& report);
