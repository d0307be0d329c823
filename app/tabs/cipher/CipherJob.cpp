// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/cipher/CipherJob.h"

#include "app/CInputSource.h"
#include "app/tabs/shared/TabHelpers.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "platform/sys/Event.h"
#include "platform/sys/File.h"
#include "platform/sys/ScratchFiles.h"
#include "platform/sys/TextCodec.h"

#include <cstdio>
#include <mutex>

namespace {

constexpr int kEngineErrorSize = 1024;
static_assert(static_cast<int>(CipherTextFormat::Ascii) == TypedAsciiString &&
              static_cast<int>(CipherTextFormat::Unicode) == TypedUnicodeString);

std::mutex g_clockLock;
std::function<tessarin::sys::LocalTime()> g_clock;

bool IsHexSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ':' || c == '-';
}

/** "Error opening <path>\r\n"; the list's own error texts end with a bare line feed. */
void AppendErrorLine(std::string& errors, std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    errors += line + "\r\n";
}

/** An output file created anew (an older one is emptied first); decrypted data is private to its owner. */
bool OpenOutputFile(CFileDataProvider& file, const std::string& path, CipherDirection direction)
{
    file.SetFileName(path.c_str());
    file.SetWritable(1);
    file.SetCreationDisposition(CFileDataProvider::kCreateAlways);
    file.SetCreateMode(direction == CipherDirection::Decrypt ? CFileDataProvider::kModePrivate
                                                             : CFileDataProvider::kModeNormal);
    return file.Open() != 0;
}

int CallEntry(const CipherJobSettings& s, const CipherTableRow& cipher, IDataProvider* input, std::uint64_t start,
              std::uint64_t size, IDataProvider* output, std::int32_t& authOk, char* errorText)
{
    if (cipher.isBlockCipher)
        return cipher.entry.block(input, start, size, output, s.key.data(), s.key.size(), s.iv.data(), s.iv.size(),
                                  s.authData.data(), s.authData.size(), s.tagSize,
                                  static_cast<CipherModeId>(s.mode->id), s.padding, s.direction, &authOk, errorText,
                                  kEngineErrorSize);
    return cipher.entry.stream(input, start, size, output, s.key.data(), s.key.size(), s.iv.data(), s.iv.size(),
                               s.padding, s.direction, errorText, kEngineErrorSize);
}

/** One input item as the rows see it. */
struct CipherItem
{
    IDataProvider* input = nullptr;
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    std::string shortName;
    std::string outputFolder; ///< file outputs: ends with '/'
    bool single = true;
};

class CipherRun
{
public:
    CipherRun(const CipherJobSettings& settings, const tessarin::sys::Event& cancel, ICipherJobReport& report,
              CipherJobOutcome& outcome, std::size_t items)
        : m_s(settings), m_cancel(cancel), m_report(report), m_out(outcome), m_items(items)
    {
        for (const CipherCheckedRow& row : settings.rows)
            m_states.push_back(row.state);
    }

    /** Every checked row over one item; false once cancelled. */
    bool RunItem(const CipherItem& item)
    {
        for (std::size_t i = 0; i < m_s.rows.size(); ++i) {
            const CipherCheckedRow& row = m_s.rows[i];
            if (m_cancel.IsSet()) {
                m_out.canceled = true;
                m_report.SetStatus("Operation Canceled");
                if (item.single) {
                    const std::string canceled = "Canceled";
                    m_report.SetRowResult(row.cipher, &canceled, m_states[i]);
                }
                return false;
            }
            m_row = i;
            const CipherTableRow& cipher = *row.cipher;
            m_report.SetStatus(item.shortName.empty()
                                   ? FormatText("Generating %s...", cipher.name)
                                   : FormatText("Generating %s for %s...", cipher.name, item.shortName.c_str()));
            if (m_s.outputMode == 0)
                RunToList(item, row);
            else
                RunToFiles(item, row);
            ++m_processed;
            ReportProgress(item);
        }
        return true;
    }

private:
    void Finish(const CipherCheckedRow& row, bool ok, std::int32_t authOk, const char* errorText,
                const std::string& text, bool single)
    {
        std::uint32_t& state = m_states[m_row];
        if (!ok) {
            state = CipherRowFailed;
            const std::string reason = errorText;
            m_report.SetRowResult(row.cipher, &reason, state);
            return;
        }
        if (m_s.direction == CipherDirection::Encrypt)
            state = CipherRowDone;
        else if (row.cipher->isBlockCipher && m_s.mode->id >= static_cast<int>(CipherModeId::CCM) && authOk)
            state = CipherRowAuthenticated;
        m_report.SetRowResult(row.cipher, single || !text.empty() ? &text : nullptr, state);
    }

    void RunToList(const CipherItem& item, const CipherCheckedRow& row)
    {
        CExpandableBufferDataProvider output;
        output.SetBufferCopyWithCapacity(nullptr, 0, item.size);
        output.SetWritable(1);
        output.Open();
        char errorText[kEngineErrorSize] = {};
        std::int32_t authOk = 0;
        const int ok = CallEntry(m_s, *row.cipher, item.input, item.start, item.size, &output, authOk, errorText);
        const std::string hex = ok ? BytesToHexText(output.GetBuffer(), output.GetSize()) : std::string();
        output.Close(); // the bytes are not needed once their hex is made: a copy less at the peak
        Finish(row, ok != 0, authOk, errorText, hex, true);
    }

    void RunToFiles(const CipherItem& item, const CipherCheckedRow& row)
    {
        const std::string stem =
            item.outputFolder +
            MakeCipherOutputStem(item.shortName,
                                 m_s.appendDateTime ? FormatCipherTimeStamp(CipherClockSeam::Now()) : std::string(),
                                 *row.cipher, *m_s.mode, m_s.direction);
        const std::string binaryPath = stem + ".bin";
        const std::string hexPath = stem + ".hex";

        // Without Binary the bytes only feed the hex text: they go through a scratch file that has no name.
        CFileDataProvider binary;
        int scratch = -1;
        bool opened = false;
        // An output name that leads to the input (a link) would empty the input before it is read.
        const std::string* input = nullptr;
        for (const std::string* path : {&binaryPath, &hexPath})
            if ((path == &binaryPath ? m_s.binary : m_s.hex) && item.input->IsSameFileName(path->c_str()))
                input = path;
        if (input) {
            AppendErrorLine(m_out.errors, "Error opening " + *input + ": it is the input file");
        } else if (m_s.binary) {
            opened = OpenOutputFile(binary, binaryPath, m_s.direction);
            if (!opened)
                AppendErrorLine(m_out.errors, "Error opening " + binaryPath);
        } else {
            std::string reason;
            scratch = tessarin::sys::CreateScratchFile(&reason);
            opened = scratch >= 0 && binary.AttachHandle(scratch) && binary.SetWritable(1) && binary.Open();
            if (!opened)
                AppendErrorLine(m_out.errors, "Error opening a temporary file in " + tessarin::sys::GetTempFolder() +
                                                  (reason.empty() ? "" : ": " + reason));
        }
        const auto failRow = [&](const std::string& reason) {
            m_states[m_row] = CipherRowFailed;
            m_report.SetRowResult(row.cipher, &reason, CipherRowFailed);
            if (scratch >= 0)
                tessarin::sys::CloseFile(scratch);
        };
        const auto removeOutputs = [&] {
            if (m_s.binary)
                tessarin::sys::RemoveFile(binaryPath);
            if (m_s.hex)
                tessarin::sys::RemoveFile(hexPath);
        };
        if (!opened) {
            failRow("Error opening output file");
            return;
        }

        char errorText[kEngineErrorSize] = {};
        std::int32_t authOk = 0;
        const int ok = CallEntry(m_s, *row.cipher, item.input, item.start, item.size, &binary, authOk, errorText);
        std::string text;
        if (!ok) {
            // A failed call leaves no output of its name: an empty file would pass for an empty message, and
            // the hex text of an earlier run for this run's.
            binary.Close();
            removeOutputs();
        } else {
            bool written = true;
            if (m_s.binary) {
                m_out.generated.push_back(binaryPath);
                ++m_generated;
            }
            if (m_s.hex) {
                text = WriteHexFile(binary, hexPath, item.single, written);
            } else if (item.single) {
                text = "File generated";
            }
            // A write the disk refused shows at the close: the output is gone then, and the row failed.
            if (!binary.Close() && m_s.binary) {
                written = false;
                AppendErrorLine(m_out.errors, "Error writing " + binaryPath);
            }
            if (!written) {
                removeOutputs();
                std::erase(m_out.generated, binaryPath);
                std::erase(m_out.generated, hexPath);
                failRow("Error writing output file");
                return;
            }
        }
        if (scratch >= 0)
            tessarin::sys::CloseFile(scratch);
        Finish(row, ok != 0, authOk, errorText, text, item.single);
    }

    /** The cell text for a written hex file. */
    std::string WriteHexFile(CFileDataProvider& binary, const std::string& hexPath, bool single, bool& written)
    {
        CFileDataProvider hex;
        if (!OpenOutputFile(hex, hexPath, m_s.direction)) {
            AppendErrorLine(m_out.errors, "Error opening " + hexPath);
            return {};
        }
        const std::uint64_t size = binary.GetSize();
        if (!binary.ToHexAnsi(0, size, &hex, 0, nullptr))
            return "Error writing hex file";
        if (!hex.Close()) {
            AppendErrorLine(m_out.errors, "Error writing " + hexPath);
            written = false;
            return {};
        }
        m_out.generated.push_back(hexPath);
        ++m_generated;
        return single ? "Files generated" : std::string();
    }

    void ReportProgress(const CipherItem& item)
    {
        const std::uint64_t rows = m_s.rows.size();
        if (rows == 0)
            return;
        if (item.single) {
            m_report.SetProgress(static_cast<int>(m_processed * 100 / rows));
            return;
        }
        const std::uint64_t total = m_items * rows * (m_s.binary && m_s.hex ? 2 : 1);
        if (total > 0)
            m_report.SetProgress(static_cast<int>(m_generated * 100 / total));
    }

    const CipherJobSettings& m_s;
    const tessarin::sys::Event& m_cancel;
    ICipherJobReport& m_report;
    CipherJobOutcome& m_out;
    std::uint64_t m_items;
    std::vector<std::uint32_t> m_states; ///< each row's state as the run left it
    std::size_t m_row = 0;
    std::uint64_t m_processed = 0;
    std::uint64_t m_generated = 0;
};

std::string FolderOf(const std::string& path)
{
    std::string folder;
    if (!GetDirectoryPart(path, folder))
        folder = GetApplicationDirectory();
    return folder;
}

} // namespace

std::string CipherTextToBytes(CipherTextFormat format, const std::string& text, const char* what,
                              std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    if (format != CipherTextFormat::Hex) {
        bytes = TypedTextToBytes(static_cast<int>(format), text);
        return {};
    }
    if (tessarin::sys::Utf8ToUtf16(text).size() % 2 != 0)
        return FormatText("%s invalid hex buffer: it's size is not a multiple of 2 !", what);
    std::size_t digits = 0;
    bool foreign = false;
    for (char c : text) {
        if (HexDigitValue(c) >= 0)
            ++digits;
        else if (!IsHexSeparator(c))
            foreign = true;
    }
    // Dropping a stray character or a lone digit would give another key than the one typed.
    if (foreign || digits % 2 != 0)
        return FormatText("%s invalid hex buffer content !", what);
    bytes = HexTextToBytes(text);
    return {};
}

std::string FormatCipherTimeStamp(const tessarin::sys::LocalTime& t)
{
    return FormatText("%04u_%02u_%02u_%02u_%02u_%02u", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string MakeCipherOutputStem(const std::string& shortName, const std::string& timeStamp,
                                 const CipherTableRow& cipher, const CipherModeTableRow& mode,
                                 CipherDirection direction)
{
    std::string stem = shortName;
    if (!timeStamp.empty())
        stem += (shortName.empty() ? "" : "_") + timeStamp;
    stem += std::string(".") + cipher.name + "." + mode.shortName;
    if (direction == CipherDirection::Decrypt)
        stem += ".decoded";
    return stem;
}

void CipherClockSeam::Set(std::function<tessarin::sys::LocalTime()> clock)
{
    std::lock_guard<std::mutex> lock(g_clockLock);
    g_clock = std::move(clock);
}

tessarin::sys::LocalTime CipherClockSeam::Now()
{
    {
        std::lock_guard<std::mutex> lock(g_clockLock);
        if (g_clock)
            return g_clock();
    }
    return tessarin::sys::GetLocalTime();
}

CipherJobOutcome RunCipherJob(const CipherJobSettings& settings, CInputSource& source,
                              const tessarin::sys::Event& cancel, ICipherJobReport& report)
{
    CipherJobOutcome outcome;
    const bool list = IsMultiFileType(source.GetInputType());
    const std::size_t items = list ? source.GetFileList().size() : 1;
    CipherRun run(settings, cancel, report, outcome, items);
    if (!list) {
        CipherItem item;
        item.input = source.GetProvider();
        item.start = source.GetOffset();
        item.size = source.GetLength();
        if (source.GetInputType() == InputType_File) {
            item.shortName = std::string(GetFileNamePart(source.GetText()));
            item.outputFolder = FolderOf(source.GetText());
        } else {
            item.outputFolder = GetApplicationDirectory();
        }
        if (settings.outputMode == 2)
            item.outputFolder = settings.outputFolder;
        outcome.lastOutputFolder = item.outputFolder;
        if (item.input)
            run.RunItem(item);
        return outcome;
    }
    for (std::size_t i = 0; i < items; ++i) {
        IDataProvider* input = source.OpenNextFile();
        if (!input) {
            AppendErrorLine(outcome.errors, source.GetErrorText());
            continue;
        }
        const std::string& path = source.GetFileList()[i];
        CipherItem item;
        item.input = input;
        item.size = input->GetSize();
        item.shortName = std::string(GetFileNamePart(path));
        item.outputFolder = settings.outputMode == 2 ? settings.outputFolder : FolderOf(path);
        item.single = false;
        outcome.lastOutputFolder = item.outputFolder;
        // After a cancel the later files are still opened in turn and stop at their first row.
        run.RunItem(item);
        input->Release();
    }
    return outcome;
}
