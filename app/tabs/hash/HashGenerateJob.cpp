// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/hash/HashGenerateJob.h"

#include "app/CInputSource.h"
#include "app/tabs/hash/HashListWriter.h"
#include "app/tabs/hash/HashValues.h"
#include "app/tabs/shared/ItemRun.h"
#include "app/tabs/shared/RunOutput.h"
#include "data/IDataProvider.h"
#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "hashing/CrcEngine.h"
#include "platform/sys/File.h"
#include "platform/sys/TextCodec.h"

#include <cstdio>
#include <memory>

namespace {

/** A path as an error line can show it: line breaks and bytes that are not UTF-8 spelled out. */
std::string ShownPath(std::string_view path)
{
    std::string shown;
    for (std::size_t pos = 0; pos < path.size();) {
        const char c = path[pos];
        if (c == '\n' || c == '\r') {
            shown += c == '\n' ? "\\n" : "\\r";
            ++pos;
            continue;
        }
        const std::size_t from = pos;
        bool valid = true;
        tessarin::sys::DecodeUtf8At(path, pos, &valid);
        if (valid) {
            shown.append(path.substr(from, pos - from));
        } else {
            for (std::size_t i = from; i < pos; ++i) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(path[i]));
                shown += hex;
            }
        }
    }
    return shown;
}

/** One input item as the rows see it. */
struct HashItem
{
    IDataProvider* data = nullptr;
    uint64_t start = 0;
    uint64_t size = 0;
    std::string fullPath;
    std::string name;
    std::string listPath; ///< hash-list mode: the path written in its lines
};

/** The rows over the items of one run, and where their values go. */
class CHashRun
{
public:
    CHashRun(const HashJobSettings& settings, CItemRun& run, IHashReport& report, CCrcCatalogCache& catalog,
             HashJobOutcome& outcome)
        : m_s(settings), m_run(run), m_report(report), m_catalog(catalog), m_out(outcome)
    {
        for (const HashAlgorithmEntry* row : settings.rows)
            m_fileNames.push_back(HashRowFileName(*row, settings.crcCustom));
    }

    CHashListWriter& List() { return m_list; }
    void SetKey(const std::vector<uint8_t>* key) { m_key = key; }
    void SetCustomCrc(const CCrcEngine* engine) { m_customCrc = engine; }
    void SetTotal(uint64_t total) { m_total = total; }

    /** Every checked row over one item; after a cancel the rows are passed over. */
    void HashItemRows(const HashItem& item, bool single)
    {
        for (size_t i = 0; i < m_s.rows.size(); ++i) {
            const HashAlgorithmEntry& row = *m_s.rows[i];
            if (m_run.IsCanceled()) {
                MarkCanceled(row, single);
                continue;
            }
            // Status and messages name the row as the table does; its parameters belong to files and lines.
            const char* name = row.name;
            m_run.Status(item.name.empty() ? FormatText("Generating %s...", name)
                                           : FormatText("Generating %s for %s...", name, item.name.c_str()));
            std::unique_ptr<CRunOutput> output;
            if (!m_s.compare && m_s.outputMode == OutputMode_NextToInput) {
                output = CreateValueFile(item.fullPath, m_fileNames[i]);
                if (!output) {
                    Step();
                    continue;
                }
            }
            const HashRowValue v =
                ComputeHashRowValue(row, item.data, item.start, item.size, m_key, m_customCrc, m_catalog);
            // A read that a cancel cut short is no value and no failure: the row is not done.
            if (!v.Ok() && m_run.IsCanceled()) {
                MarkCanceled(row, single);
                continue;
            }
            const std::string text = v.Ok() ? (m_s.lowerCase ? AsciiLower(v.value) : v.value) : v.error;
            if (output)
                CommitValueFile(*output, v.Ok() ? text : std::string(), v.error);
            else
                Deliver(item, single, row, i, v.Ok() ? text : std::string(), text);
            Step();
        }
    }

private:
    void MarkCanceled(const HashAlgorithmEntry& row, bool single)
    {
        m_run.Status("Operation Canceled");
        if (single)
            m_report.SetRowResult(&row, "Canceled", HashRowNeutral);
    }

    void Step()
    {
        ++m_done;
        if (m_total > 0)
            m_run.Progress(static_cast<int>(m_done * 100 / m_total));
    }

    void Deliver(const HashItem& item, bool single, const HashAlgorithmEntry& row, size_t index,
                 const std::string& value, const std::string& text)
    {
        if (m_s.compare) {
            const bool match = HashValueMatches(row, m_s.compareValue, value);
            if (single)
                m_report.SetRowResult(&row, text, match ? HashRowMatch : HashRowMismatch);
            if (match) {
                if (!m_out.matches.empty())
                    m_out.matches += ", ";
                m_out.matches += row.name;
                if (!single)
                    m_out.matches += " of " + item.name;
            }
            return;
        }
        if (m_s.outputMode == OutputMode_HashList)
            m_list.WriteEntry(item.listPath, m_fileNames[index], text);
        else
            m_report.SetRowResult(&row, text, HashRowNeutral);
    }

    /** "<input>.<row name>" started beside its input; null (an error line) when it cannot be. */
    std::unique_ptr<CRunOutput> CreateValueFile(const std::string& input, const std::string& name)
    {
        const std::string path = input + "." + name;
        // A row name holding '/' would put the file into another folder (one that may exist): refused.
        if (name.find('/') != std::string::npos) {
            m_run.AddErrorLine("Error creating file " + path);
            return nullptr;
        }
        auto output = std::make_unique<CRunOutput>();
        if (!output->Create(path)) {
            m_run.AddErrorLine(output->ErrorText());
            return nullptr;
        }
        return output;
    }

    /** The value's bytes alone (no mark, no line end); a failed row leaves no file and an older one whole. */
    void CommitValueFile(CRunOutput& output, const std::string& value, const std::string& error)
    {
        if (value.empty()) {
            output.Discard();
            m_run.AddError(output.Path(), error);
            return;
        }
        std::uint64_t written = 0;
        if (output.Data()->Write(0, value.size(), value.data(), &written) != 1 || written != value.size()) {
            // The close gives the line with the write's reason.
            if (output.Close())
                output.Discard();
            m_run.AddErrorLine(output.ErrorText().empty() ? "Error writing file " + output.Path() : output.ErrorText());
            return;
        }
        if (!output.Commit()) {
            if (!output.Canceled())
                m_run.AddErrorLine(output.ErrorText());
            return;
        }
        m_out.generated.push_back(output.Path());
        // A path without a folder was taken against the start folder.
        if (!GetDirectoryPart(output.Path(), m_out.lastOutputFolder))
            m_out.lastOutputFolder = GetApplicationDirectory();
    }

    const HashJobSettings& m_s;
    CItemRun& m_run;
    IHashReport& m_report;
    CCrcCatalogCache& m_catalog;
    HashJobOutcome& m_out;
    CHashListWriter m_list;
    std::vector<std::string> m_fileNames;
    const std::vector<uint8_t>* m_key = nullptr;
    const CCrcEngine* m_customCrc = nullptr;
    uint64_t m_total = 0;
    uint64_t m_done = 0;
};

/** The final message of a finished run without errors. */
void ShowSuccess(const HashJobSettings& s, const HashJobOutcome& out, CItemRun& run, IHashReport& report)
{
    if (s.outputMode == OutputMode_Buffer) {
        if (s.showMessageOnSuccess)
            report.ShowMessage("HASH generation completed", RunMessage::Information);
    } else if (s.outputMode == OutputMode_NextToInput) {
        run.OfferFolder("HASH files have been successfully generated\r\nDo you want to open the output directory ?",
                        out.lastOutputFolder, out.generated);
    } else if (out.listWritten) {
        if (report.ShowMessage("HASH have been successfully generated into file " + s.listPath +
                                   "\r\nDo you want to open generated file now ?",
                               RunMessage::InformationQuestion) &&
            !report.OpenFile(s.listPath))
            report.ShowMessage("Error opening associated viewer", RunMessage::Error);
    }
}

/** The run up to and including its end status; false when it stopped before the items (all said then). */
bool HashItems(const HashJobSettings& settings, CInputSource& source, IHashReport& report, CCrcCatalogCache& catalog,
               CItemRun& run, HashJobOutcome& out)
{
    const bool toList = !settings.compare && settings.outputMode == OutputMode_HashList;
    const bool toFiles = !settings.compare && settings.outputMode == OutputMode_NextToInput;

    // Inputs first: nothing is started, let alone replaced, for a run that cannot go ahead.
    bool customChecked = false;
    for (const HashAlgorithmEntry* row : settings.rows)
        customChecked = customChecked || row->id == HashId_CrcCustom;
    if (customChecked && !settings.crcCustom) {
        report.ShowMessage("Invalid CRC Custom Polynom information", RunMessage::Error);
        return false;
    }
    std::vector<uint8_t> key;
    if (settings.useHmac) {
        const std::string failure = HashKeyTextToBytes(settings.hmacForm, settings.hmacText, key);
        if (!failure.empty()) {
            report.ShowMessage(failure, RunMessage::Error);
            return false;
        }
    }
    report.SetProgress(0);
    if (!run.Prepare())
        return false;
    const bool multi = run.IsList();
    if (toFiles && !multi && settings.sourcePath.empty()) {
        report.ShowMessage("Input directory not available. Please select another output mode.\r\nGeneration canceled",
                           RunMessage::Error);
        return false;
    }
    // The list being written is no input of itself (an older one of that name may lie in the folder).
    uint64_t items = run.Count();
    if (multi && toList)
        for (const std::string& file : source.GetFileList())
            items -= tessarin::sys::IsSameFile(file, settings.listPath) ? 1 : 0;

    CHashRun hashRun(settings, run, report, catalog, out);
    std::unique_ptr<CCrcEngine> customCrc;
    if (customChecked) {
        customCrc = std::make_unique<CCrcEngine>();
        if (!customCrc->InitFromParameters(*settings.crcCustom))
            customCrc.reset();
    }
    hashRun.SetCustomCrc(customCrc.get());
    hashRun.SetKey(settings.useHmac ? &key : nullptr);

    // A folder typed without its final '/' is its own root: the list still says "<root>/" and "sub/a.txt",
    // never "/sub/a.txt", which a reader would take for an absolute path.
    std::string root;
    if (multi)
        root = source.GetRootPath();
    else
        GetDirectoryPart(settings.sourcePath, root);
    const bool rootLacksSlash = !root.empty() && root.back() != '/';
    if (rootLacksSlash)
        root += '/';
    // A root the header line cannot hold is not used: the full paths then meet the entry lines' own test.
    const bool useRoot = settings.relativePaths && !root.empty() && root.find_first_of("\r\n\\") == std::string::npos &&
                         tessarin::sys::IsValidUtf8(root);
    const bool listExisted = toList && FileExists(settings.listPath);
    if (toList) {
        if (!hashRun.List().Create(settings.listPath)) {
            report.ShowMessage("Error creating file " + settings.listPath + ": " + hashRun.List().ErrorText(),
                               RunMessage::Error);
            return false;
        }
        hashRun.List().WriteHeaders(useRoot, root, settings.useHmac);
    }

    report.ClearRowResults();
    hashRun.SetTotal(items * settings.rows.size());
    run.SetItemStatus(false);
    run.SetItemProgress(CItemRun::ItemProgress::Off);
    // A cancel ends the computing, not the list: a file later in it that cannot be opened is still reported.
    run.SetOpenRestAfterCancel(true);
    bool ran = false;
    run.ForEach([&](RunItem& runItem) {
        ran = true;
        HashItem item;
        item.data = runItem.data;
        item.start = runItem.start;
        item.size = runItem.size;
        if (!multi) {
            item.fullPath = settings.sourcePath;
            item.name = settings.sourceShortName;
            item.listPath = useRoot ? std::string(GetFileNamePart(item.fullPath)) : item.fullPath;
        } else {
            item.fullPath = runItem.path;
            item.name = runItem.name;
            if (toList && tessarin::sys::IsSameFile(item.fullPath, settings.listPath))
                return ItemStep::Next;
            if (useRoot) {
                if (source.GetRelativePath(item.listPath, item.fullPath) && rootLacksSlash && !item.listPath.empty() &&
                    item.listPath[0] == '/')
                    item.listPath.erase(0, 1);
            } else {
                item.listPath = item.fullPath;
            }
        }
        if (toList) {
            // The format has no escaping: a path it cannot hold is left out, never written as something else.
            const std::string problem = CHashListWriter::EntryPathProblem(item.listPath);
            if (!problem.empty()) {
                run.AddError(ShownPath(item.fullPath), "left out of the hash list: " + problem);
                return ItemStep::Next;
            }
        }
        hashRun.HashItemRows(item, !multi);
        return ItemStep::Next;
    });
    // A cancel before the single item began: none of its rows was computed.
    if (!multi && !ran && run.IsCanceled())
        for (const HashAlgorithmEntry* row : settings.rows)
            report.SetRowResult(row, "Canceled", HashRowNeutral);

    if (toList) {
        // A cancelled run, or one that gave no line, leaves an older list whole.
        if (!run.IsCanceled() && (hashRun.List().EntryCount() > 0 || !listExisted)) {
            out.listWritten = hashRun.List().Commit();
            if (!out.listWritten && !hashRun.List().Canceled())
                run.AddErrorLine("Error writing file " + settings.listPath + ": " + hashRun.List().ErrorText());
        } else {
            hashRun.List().Discard();
        }
    }
    out.canceled = !run.End();
    out.finished = true;
    out.errors = run.Errors();
    return true;
}

} // namespace

std::string HashRowFileName(const HashAlgorithmEntry& row, const std::optional<CrcParameters>& crcCustom)
{
    if (row.id == HashId_CrcCustom && crcCustom)
        return CrcCustomRowName(*crcCustom);
    return row.name;
}

std::string HashMatchMessage(const std::string& matches)
{
    std::string text = "Matching hash found with the algorithm(s): " + matches;
    // At most 255 characters, never cut inside one.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > 255) {
            text.resize(i);
            break;
        }
    }
    return text;
}

HashJobOutcome RunHashGenerate(const HashJobSettings& settings, CInputSource& source, IHashReport& report,
                               CCrcCatalogCache& catalog)
{
    HashJobOutcome out;
    CItemRun run(source, report);
    const bool finished = HashItems(settings, source, report, catalog, run, out);
    if (settings.compare) {
        // One of the two answers follows a comparison, also one that stopped early, after its errors; none
        // follows a cancel, which left rows unchecked.
        if (run.IsCanceled())
            return out;
        if (!out.matches.empty())
            report.ShowMessage(HashMatchMessage(out.matches), RunMessage::Information);
        else
            report.ShowMessage("No matching hash found inside the selected algorithms", RunMessage::Error);
    } else if (finished && !run.HasErrors() && !(out.canceled && settings.outputMode == OutputMode_HashList)) {
        ShowSuccess(settings, out, run, report);
    }
    return out;
}
