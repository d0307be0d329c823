// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/cipher/CipherJob.h"

#include "app/tabs/shared/ItemRun.h"
#include "app/tabs/shared/RunOutput.h"
#include "app/tabs/shared/TabHelpers.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "platform/sys/Event.h"
#include "platform/sys/File.h"
#include "platform/sys/Hex.h"
#include "platform/sys/ScratchFiles.h"
#include "platform/sys/TextCodec.h"

#include <algorithm>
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

int CallEntry(const CipherJobSettings& s, const CipherTableRow& cipher, const RunItem& item, IDataProvider* output,
              std::int32_t& authOk, char* errorText)
{
    if (cipher.isBlockCipher)
        return cipher.entry.block(item.data, item.start, item.size, output, s.key.data(), s.key.size(), s.iv.data(),
                                  s.iv.size(), s.authData.data(), s.authData.size(), s.tagSize,
                                  static_cast<CipherModeId>(s.mode->id), s.padding, s.direction, &authOk, errorText,
                                  kEngineErrorSize);
    return cipher.entry.stream(item.data, item.start, item.size, output, s.key.data(), s.key.size(), s.iv.data(),
                               s.iv.size(), s.padding, s.direction, errorText, kEngineErrorSize);
}

/**
 * The list's output: the bytes the engine writes are kept only as their hex text, so a large output never sits
 * in memory twice (bytes and text) before it reaches its cell. Writes may land anywhere up to the end; reads give
 * the bytes back from the text.
 */
class CHexTextOutput final : public IDataProvider
{
public:
    explicit CHexTextOutput(std::uint64_t expected) { m_hex.reserve(static_cast<std::size_t>(2 * expected)); }

    int Open() override
    {
        SetOpenFlag(1);
        return 1;
    }
    int Close() override
    {
        SetOpenFlag(0);
        return 1;
    }
    std::uint32_t GetKindCode() override { return 2; }
    std::uint32_t GetClassCode() override { return 0; }
    std::uint64_t GetSize() override { return m_hex.size() / 2; }
    int SetSize(std::uint64_t size) override
    {
        m_hex.resize(static_cast<std::size_t>(2 * size), '0');
        return 1;
    }
    int Clear() override { return SetSize(0); }
    int Write(std::uint64_t offset, std::uint64_t count, const void* data, std::uint64_t* written) override
    {
        if (written)
            *written = 0;
        if (!IsOpen() || !IsWritable() || (data == nullptr && count != 0))
            return 0;
        if (offset + count > GetSize())
            m_hex.resize(static_cast<std::size_t>(2 * (offset + count)), '0'); // a gap reads as zeros
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        char* out = m_hex.data() + 2 * offset;
        for (std::uint64_t i = 0; i < count; ++i) {
            *out++ = tessarin::sys::kHexDigits[bytes[i] >> 4];
            *out++ = tessarin::sys::kHexDigits[bytes[i] & 0xF];
        }
        if (written)
            *written = count;
        return 1;
    }
    int Read(std::uint64_t offset, std::uint64_t count, void* destination, std::uint64_t* read) override
    {
        if (read)
            *read = 0;
        if (RefuseCanceledRead(read))
            return 0;
        const std::uint64_t size = GetSize();
        const std::uint64_t n = offset >= size ? 0 : std::min(count, size - offset);
        auto* out = static_cast<std::uint8_t*>(destination);
        for (std::uint64_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(tessarin::sys::HexDigitValue(m_hex[2 * (offset + i)]) << 4 |
                                               tessarin::sys::HexDigitValue(m_hex[2 * (offset + i) + 1]));
        if (read)
            *read = n;
        return 1;
    }

    /** The text, handed over. */
    std::string TakeText() { return std::move(m_hex); }

private:
    std::string m_hex;
};

/** The rows over the items of one run, and what they wrote. */
class CipherRun
{
public:
    CipherRun(const CipherJobSettings& settings, CItemRun& run, ICipherJobReport& report)
        : m_s(settings), m_run(run), m_report(report),
          m_access(settings.direction == CipherDirection::Decrypt ? OutputAccess::Private : OutputAccess::Normal)
    {
        for (const CipherCheckedRow& row : settings.rows)
            m_states.push_back(row.state);
    }

    /**
     * Every checked row over one item, until a cancel. The run goes on after one whichever row it fell in: the
     * loop then only opens the list's remaining files, so that one that cannot be opened is still reported.
     */
    ItemStep CipherItem(const RunItem& item)
    {
        m_single = !m_run.IsList();
        m_outputFolder = m_s.outputMode == OutputMode_SingleFolder ? m_s.outputFolder : item.folder;
        for (std::size_t i = 0; i < m_s.rows.size(); ++i) {
            const CipherCheckedRow& row = m_s.rows[i];
            m_row = i;
            if (m_run.IsCanceled()) {
                Canceled(row);
                break;
            }
            m_run.Status(item.name.empty()
                             ? FormatText("Generating %s...", row.cipher->name)
                             : FormatText("Generating %s for %s...", row.cipher->name, item.name.c_str()));
            if (m_s.outputMode == OutputMode_Buffer)
                RunToList(item, row);
            else
                RunToFiles(item, row);
            ++m_processed;
            ReportProgress();
        }
        return ItemStep::Next;
    }

    const std::vector<std::string>& Generated() const { return m_generated; }
    const std::string& LastOutputFolder() const { return m_outputFolder; }

private:
    /** A row the cancel stopped: no output, no error; a single input's cell says so. */
    void Canceled(const CipherCheckedRow& row)
    {
        if (m_single) {
            std::string canceled = "Canceled";
            m_report.SetRowResult(row.cipher, &canceled, m_states[m_row]);
        }
    }

    void Finish(const CipherCheckedRow& row, bool ok, std::int32_t authOk, const char* errorText, std::string& text)
    {
        std::uint32_t& state = m_states[m_row];
        if (!ok) {
            state = CipherRowFailed;
            std::string reason = errorText;
            m_report.SetRowResult(row.cipher, &reason, state);
            return;
        }
        if (m_s.direction == CipherDirection::Encrypt)
            state = CipherRowDone;
        else if (row.cipher->isBlockCipher && m_s.mode->id >= static_cast<int>(CipherModeId::CCM) && authOk)
            state = CipherRowAuthenticated;
        m_report.SetRowResult(row.cipher, m_single || !text.empty() ? &text : nullptr, state);
    }

    void FailRow(const CipherCheckedRow& row, std::string reason)
    {
        m_states[m_row] = CipherRowFailed;
        m_report.SetRowResult(row.cipher, &reason, CipherRowFailed);
    }

    void RunToList(const RunItem& item, const CipherCheckedRow& row)
    {
        // Room for the padding or tag too, so the text is not copied to grow at its end.
        CHexTextOutput output(item.size + 64);
        output.SetWritable(1);
        output.Open();
        char errorText[kEngineErrorSize] = {};
        std::int32_t authOk = 0;
        const int ok = CallEntry(m_s, *row.cipher, item, &output, authOk, errorText);
        if (!ok && m_run.IsCanceled())
            return Canceled(row);
        std::string hex = ok ? output.TakeText() : std::string();
        output.Close();
        Finish(row, ok != 0, authOk, errorText, hex);
    }

    void RunToFiles(const RunItem& item, const CipherCheckedRow& row)
    {
        const std::string stem = MakeCipherOutputStem(
            item.name, m_s.appendDateTime ? FormatCipherTimeStamp(CipherClockSeam::Now()) : std::string(), *row.cipher,
            *m_s.mode, m_s.direction);
        // Two inputs of one name in one output folder get distinct outputs, not one written twice.
        const std::string binaryPath = m_s.binary ? m_names.Claim(m_outputFolder, stem, ".bin") : std::string();
        const std::string hexPath = m_s.hex ? m_names.Claim(m_outputFolder, stem, ".hex") : std::string();

        // An output name that leads to the input (a link) is refused: the user meant the input to stay where it is.
        for (const std::string* path : {&binaryPath, &hexPath})
            if (!path->empty() && item.data->IsSameFileName(path->c_str())) {
                m_run.AddErrorLine("Error opening " + *path + ": it is the input file");
                return FailRow(row, "Error opening output file");
            }

        // The outputs go to temporary files beside their names and are renamed in only when the row succeeded
        // whole. Without Binary the bytes only feed the hex text: they go through a scratch file with no name.
        CRunOutput binary;
        CFileDataProvider scratchData;
        IDataProvider* bytes = nullptr;
        int scratch = -1;
        if (m_s.binary) {
            if (binary.Create(binaryPath, m_access))
                bytes = binary.Data();
            else
                m_run.AddErrorLine("Error opening " + binaryPath + ": " + binary.Reason());
        } else {
            std::string reason;
            scratch = tessarin::sys::CreateScratchFile(&reason);
            if (scratch >= 0 && scratchData.AttachHandle(scratch) && scratchData.SetWritable(1) && scratchData.Open())
                bytes = &scratchData;
            else
                m_run.AddErrorLine("Error opening a temporary file in " + tessarin::sys::GetTempFolder() +
                                   (reason.empty() ? "" : ": " + reason));
        }
        struct ScratchClose
        {
            int fd;
            ~ScratchClose()
            {
                if (fd >= 0)
                    tessarin::sys::CloseFile(fd);
            }
        } scratchClose{scratch};
        if (!bytes)
            return FailRow(row, "Error opening output file");

        char errorText[kEngineErrorSize] = {};
        std::int32_t authOk = 0;
        if (!CallEntry(m_s, *row.cipher, item, bytes, authOk, errorText)) {
            // The outputs are dropped: an older file of the name stays as it was.
            if (m_run.IsCanceled())
                return Canceled(row);
            // A write the disk refused is said as for the outputs' close below.
            if (m_s.binary && binary.DropAfterEngineFailure()) {
                m_run.AddErrorLine(binary.ErrorText());
                return FailRow(row, "Error writing output file");
            }
            std::string none;
            return Finish(row, false, authOk, errorText, none);
        }

        std::string text = m_single ? "File generated" : std::string();
        CRunOutput hex;
        bool hexWritten = false;
        if (m_s.hex) {
            if (!hex.Create(hexPath, m_access)) {
                m_run.AddErrorLine("Error opening " + hexPath + ": " + hex.Reason());
                text.clear();
            } else {
                // The hex text of a large output takes long too: its reads end soon after a Cancel.
                bytes->SetCancelEvent(&m_run.Report().CancelEvent());
                const bool written = bytes->ToHexAnsi(0, bytes->GetSize(), hex.Data(), 0, nullptr);
                bytes->SetCancelEvent(nullptr);
                // Cancelled here, the row is not done: neither output replaces an older one.
                if (m_run.IsCanceled())
                    return Canceled(row);
                if (!written) {
                    hex.Discard();
                    text = "Error writing hex file";
                } else {
                    hexWritten = true;
                    text = m_single ? "Files generated" : std::string();
                }
            }
        }
        // A write the disk refused shows at the close: then neither output is put in place, and the row failed.
        if (m_s.binary && !binary.Close()) {
            m_run.AddErrorLine(binary.ErrorText());
            return FailRow(row, "Error writing output file");
        }
        if (hexWritten && !hex.Close()) {
            m_run.AddErrorLine(hex.ErrorText());
            return FailRow(row, "Error writing output file");
        }
        // An output that cannot be put in place fails the row, whatever the engine made, and the item stops there:
        // the hex output is not written over its older file after the binary one failed.
        CRunOutput* failed = CommitInOrder({m_s.binary ? &binary : nullptr, hexWritten ? &hex : nullptr});
        for (auto [output, written] : {std::pair{&binary, m_s.binary}, std::pair{&hex, hexWritten}}) {
            if (output == failed)
                break;
            if (written)
                m_generated.push_back(output->Path());
        }
        if (failed && failed->Canceled())
            return Canceled(row);
        if (failed) {
            m_run.AddErrorLine(failed->ErrorText());
            return FailRow(row, "Error writing output file");
        }
        Finish(row, true, authOk, errorText, text);
    }

    void ReportProgress()
    {
        const std::uint64_t rows = m_s.rows.size();
        if (rows == 0)
            return;
        if (m_single) {
            m_run.Progress(static_cast<int>(m_processed * 100 / rows));
            return;
        }
        const std::uint64_t total = m_run.Count() * rows * (m_s.binary && m_s.hex ? 2 : 1);
        if (total > 0)
            m_run.Progress(static_cast<int>(m_generated.size() * 100 / total));
    }

    const CipherJobSettings& m_s;
    CItemRun& m_run;
    ICipherJobReport& m_report;
    const OutputAccess m_access;
    CRunOutputNames m_names;
    std::vector<std::uint32_t> m_states; ///< each row's state as the run left it
    std::vector<std::string> m_generated;
    std::string m_outputFolder; ///< the current item's, ending with '/'
    std::size_t m_row = 0;
    std::uint64_t m_processed = 0;
    bool m_single = true;
};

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

void RunCipherJob(const CipherJobSettings& settings, CInputSource& source, ICipherJobReport& report)
{
    CItemRun run(source, report);
    // The page's own status texts and progress count rows, not items.
    run.SetItemStatus(false);
    run.SetItemProgress(CItemRun::ItemProgress::Off);
    // After a Cancel the rest of a list is still opened in turn, so a file that cannot be read is still told.
    run.SetOpenRestAfterCancel(true);
    if (!run.Prepare())
        return;
    report.ResetRows();
    CipherRun rows(settings, run, report);
    run.ForEach([&rows](RunItem& item) { return rows.CipherItem(item); });
    const bool finished = run.End();
    if (settings.outputMode != OutputMode_Buffer)
        run.OfferFolder("Operation completed\r\nDo you want to open the output directory ?", rows.LastOutputFolder(),
                        rows.Generated());
    else if (finished && !run.HasErrors() && settings.showMessageOnSuccess)
        report.ShowMessage("Operation Completed", RunMessage::Information);
}
