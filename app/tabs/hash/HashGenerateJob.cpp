// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/hash/HashGenerateJob.h"

#include "app/tabs/shared/ThrottledReport.h"

#include "app/CInputSource.h"
#include "app/tabs/hash/HashListWriter.h"
#include "app/tabs/hash/HashValues.h"
#include "data/IDataProvider.h"
#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "hashing/CrcEngine.h"
#include "platform/sys/Event.h"
#include "platform/sys/File.h"
#include "platform/sys/ReplacingFile.h"

#include <memory>

namespace {

/** A source's error text ends with a bare line feed; the collected list wants CR LF. */
void AppendErrorLine(std::string& errors, std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    errors += line + "\r\n";
}

/** One input item as the rows see it. */
struct HashItem
{
    IDataProvider* data = nullptr;
    uint64_t start = 0;
    uint64_t size = 0;
    std::string fullPath;
    std::string name;
    std::string listPath; ///< mode 2: the path written in its lines
};

class CHashRun
{
public:
    CHashRun(const HashJobSettings& settings, const tessarin::sys::Event& cancel, IHashJobReport& report,
             CCrcCatalogCache& catalog, HashJobOutcome& outcome)
        : m_s(settings), m_cancel(cancel), m_report(report), m_throttle(report), m_catalog(catalog), m_out(outcome)
    {
        for (const HashAlgorithmEntry* row : settings.rows)
            m_names.push_back(HashRowDisplayName(*row, settings.crcCustom));
    }

    CThrottledReport<IHashJobReport>& Throttle() { return m_throttle; }
    CHashListWriter& List() { return m_list; }
    void SetKey(const std::vector<uint8_t>* key) { m_key = key; }
    void SetCustomCrc(const CCrcEngine* engine) { m_customCrc = engine; }
    void SetTotal(uint64_t total) { m_total = total; }

    /** Every checked row over one item; after a cancel the rows are passed over. */
    void RunItem(const HashItem& item, bool single)
    {
        for (size_t i = 0; i < m_s.rows.size(); ++i) {
            const HashAlgorithmEntry& row = *m_s.rows[i];
            if (m_cancel.IsSet()) {
                m_out.canceled = true;
                m_throttle.Status("Operation Canceled");
                if (single)
                    m_report.SetRowResult(&row, "Canceled", HashRowNeutral);
                continue;
            }
            const std::string& name = m_names[i];
            m_throttle.Status(item.name.empty()
                                  ? FormatText("Generating %s...", name.c_str())
                                  : FormatText("Generating %s for %s...", name.c_str(), item.name.c_str()));
            const HashRowValue v =
                ComputeHashRowValue(row, item.data, item.start, item.size, m_key, m_customCrc, m_catalog);
            const std::string text = v.Ok() ? (m_s.lowerCase ? AsciiLower(v.value) : v.value) : v.error;
            Deliver(item, single, row, name, v.Ok() ? text : std::string(), text);
            ++m_done;
            if (m_total > 0)
                m_throttle.Progress(static_cast<int>(m_done * 100 / m_total));
        }
    }

private:
    void Deliver(const HashItem& item, bool single, const HashAlgorithmEntry& row, const std::string& name,
                 const std::string& value, const std::string& text)
    {
        if (m_s.compare) {
            const bool match = HashValueMatches(row, m_s.compareValue, value);
            if (single)
                m_report.SetRowResult(&row, text, match ? HashRowMatch : HashRowMismatch);
            if (match) {
                if (!m_out.matches.empty())
                    m_out.matches += ", ";
                m_out.matches += name;
                if (!single)
                    m_out.matches += " of " + item.name;
            }
            return;
        }
        switch (m_s.outputMode) {
        case HashOutput_Files:
            WriteValueFile(item.fullPath, name, value);
            break;
        case HashOutput_HashList:
            m_list.WriteEntry(item.listPath, name, text);
            break;
        default:
            m_report.SetRowResult(&row, text, HashRowNeutral);
            break;
        }
    }

    /** The value's bytes alone (no mark, no line end); a failed computation leaves the file empty. */
    void WriteValueFile(const std::string& input, const std::string& name, const std::string& value)
    {
        const std::string path = input + "." + name;
        tessarin::sys::ReplacingFile file;
        // A row name holding '/' would put the file into another folder (one that may exist): refused.
        if (name.find('/') != std::string::npos || !file.Open(path)) {
            AppendErrorLine(m_out.errors, "Error creating file " + path);
            return;
        }
        if (!file.Write(value) || !file.Commit(false)) {
            AppendErrorLine(m_out.errors, "Error writing file " + path + ": " + file.ErrorText());
            return;
        }
        m_out.generated.push_back(path);
        // A path without a folder was taken against the start folder.
        if (!GetDirectoryPart(path, m_out.lastOutputFolder))
            m_out.lastOutputFolder = GetApplicationDirectory();
    }

    const HashJobSettings& m_s;
    const tessarin::sys::Event& m_cancel;
    IHashJobReport& m_report;
    CThrottledReport<IHashJobReport> m_throttle;
    CCrcCatalogCache& m_catalog;
    HashJobOutcome& m_out;
    CHashListWriter m_list;
    std::vector<std::string> m_names;
    const std::vector<uint8_t>* m_key = nullptr;
    const CCrcEngine* m_customCrc = nullptr;
    uint64_t m_total = 0;
    uint64_t m_done = 0;
};

} // namespace

std::string HashRowDisplayName(const HashAlgorithmEntry& row, const std::optional<CrcParameters>& crcCustom)
{
    if (row.id == HashId_CrcCustom && crcCustom)
        return CrcCustomRowName(*crcCustom);
    return row.name;
}

HashJobOutcome RunHashGenerate(const HashJobSettings& settings, CInputSource& source,
                               const tessarin::sys::Event& cancel, IHashJobReport& report, CCrcCatalogCache& catalog)
{
    HashJobOutcome out;
    const bool toList = !settings.compare && settings.outputMode == HashOutput_HashList;
    const bool toFiles = !settings.compare && settings.outputMode == HashOutput_Files;
    const bool multi = IsMultiFileType(source.GetInputType());

    // Inputs first: nothing is started, let alone replaced, for a run that cannot go ahead.
    bool customChecked = false;
    for (const HashAlgorithmEntry* row : settings.rows)
        customChecked = customChecked || row->id == HashId_CrcCustom;
    if (customChecked && !settings.crcCustom) {
        out.failure = "Invalid CRC Custom Polynom information";
        return out;
    }
    std::vector<uint8_t> key;
    if (settings.useHmac) {
        out.failure = HashKeyTextToBytes(settings.hmacForm, settings.hmacText, key);
        if (!out.failure.empty())
            return out;
    }
    if (!source.GetErrorText().empty()) {
        out.failure = source.GetErrorText();
        return out;
    }
    if (toFiles && !multi && settings.sourcePath.empty()) {
        out.failure = "Input directory not available. Please select another output mode.\r\nGeneration canceled";
        return out;
    }

    CHashRun run(settings, cancel, report, catalog, out);
    report.SetProgress(0);
    std::vector<bool> skip;
    size_t items = 1;
    if (multi) {
        report.SetStatus("Generating files list...");
        int stopped = 0;
        const int found = source.BuildFileList(&cancel, stopped);
        if (stopped) {
            out.canceled = true;
            report.SetStatus("Operation Canceled");
            return out;
        }
        if (!found) {
            const bool folder = source.GetInputType() == InputType_Folder;
            out.failure = folder ? "No file found. Check folder filters" : "Empty file list";
            report.SetStatus(folder ? "No files found. Check folder filters" : "Empty file list");
            return out;
        }
        // The list being written is no input of itself (an older one of that name may lie in the folder).
        const std::vector<std::string>& files = source.GetFileList();
        skip.assign(files.size(), false);
        items = files.size();
        for (size_t i = 0; toList && i < files.size(); ++i) {
            skip[i] = tessarin::sys::IsSameFile(files[i], settings.listPath);
            items -= skip[i] ? 1 : 0;
        }
    } else if (source.GetProvider() == nullptr) {
        return out;
    }

    std::unique_ptr<CCrcEngine> customCrc;
    if (customChecked) {
        customCrc = std::make_unique<CCrcEngine>();
        if (!customCrc->InitFromParameters(*settings.crcCustom))
            customCrc.reset();
    }
    run.SetCustomCrc(customCrc.get());
    run.SetKey(settings.useHmac ? &key : nullptr);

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
    const bool useRoot = settings.relativePaths && !root.empty();
    const bool listExisted = toList && FileExists(settings.listPath);
    if (toList) {
        if (!run.List().Create(settings.listPath)) {
            out.failure = "Error creating file " + settings.listPath;
            return out;
        }
        run.List().WriteHeaders(useRoot, root, settings.useHmac);
    }

    report.ClearRowResults();
    run.SetTotal(static_cast<uint64_t>(items) * settings.rows.size());
    if (!multi) {
        HashItem item;
        item.data = source.GetProvider();
        item.start = source.GetOffset();
        item.size = source.GetLength();
        item.fullPath = settings.sourcePath;
        item.name = settings.sourceShortName;
        item.listPath = useRoot ? std::string(GetFileNamePart(item.fullPath)) : item.fullPath;
        run.RunItem(item, true);
    } else {
        const std::vector<std::string>& files = source.GetFileList();
        for (size_t i = 0; i < files.size(); ++i) {
            IDataProvider* data = source.OpenNextFile();
            if (skip[i]) {
                if (data != nullptr)
                    data->Release();
                continue;
            }
            if (data == nullptr) {
                AppendErrorLine(out.errors, source.GetErrorText());
                continue;
            }
            HashItem item;
            item.data = data;
            item.size = data->GetSize();
            item.fullPath = files[i];
            item.name = std::string(GetFileNamePart(item.fullPath));
            if (useRoot) {
                if (source.GetRelativePath(item.listPath, item.fullPath) && rootLacksSlash && !item.listPath.empty() &&
                    item.listPath[0] == '/')
                    item.listPath.erase(0, 1);
            } else
                item.listPath = item.fullPath;
            run.RunItem(item, false);
            data->Release();
        }
    }

    out.finished = true;
    if (cancel.IsSet()) {
        out.canceled = true;
        run.Throttle().Status("Operation Canceled", true);
    } else {
        run.Throttle().Progress(100);
        run.Throttle().Status("Operation Completed", true);
    }
    if (toList) {
        // A list that received no line leaves an older one whole.
        if (run.List().EntryCount() > 0 || !listExisted) {
            out.listWritten = run.List().Commit();
            if (!out.listWritten)
                AppendErrorLine(out.errors, "Error writing file " + settings.listPath + ": " + run.List().ErrorText());
        } else {
            run.List().Discard();
        }
    }
    return out;
}
