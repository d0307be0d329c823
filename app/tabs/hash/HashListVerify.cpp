// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/hash/HashListVerify.h"

#include "app/tabs/hash/HashValues.h"
#include "data/CFileDataProvider.h"
#include "framework/CWideStringBuffer.h"
#include "framework/PathUtils.h"
#include "framework/TextFiles.h"
#include "framework/TextUtils.h"
#include "hashing/CrcEngine.h"
#include "platform/sys/Directory.h"
#include "platform/sys/Event.h"

#include <memory>
#include <string_view>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only the ASCII letters change, so the bytes of a UTF-8 multi-byte character pass through
// untouched and the result does not depend on a locale.
char AsciiLowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first, which also lets the loop index b with a's positions.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i]))
            return false;
    return true;
}

/** Cuts prefix (any case) from the front of text; false when text does not begin with it. */
bool TakePrefixNoCase(std::string_view& text, std::string_view prefix)
{
    // text changes only on success, so Header can try one key after another on the same view.
    if (text.size() < prefix.size() || !EqualNoCase(text.substr(0, prefix.size()), prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Compares the numbers that define the model and leaves the name out, since it has no part in the
// computation.
bool SameParameters(const CrcParameters& a, const CrcParameters& b)
{
    return a.width == b.width && a.poly == b.poly && a.init == b.init && a.refin == b.refin && a.refout == b.refout &&
           a.xorout == b.xorout;
}

/** The state of one verification while its lines are read. */
class HashListReader
{
public:
    // The reader holds references only, so everything passed in must outlive it. It fills outcome
    // in place: results and errors gathered before a stop stay there.
    HashListReader(const HashListVerifySettings& settings, IHashReport& report, CCrcCatalogCache& catalog,
                   HashListVerifyOutcome& outcome, std::uint64_t lineCount)
        : m_settings(settings), m_cancel(report.CancelEvent()), m_report(report), m_catalog(catalog),
          m_outcome(outcome), m_lineCount(lineCount)
    {}

    /** One line; false ends the reading. */
    bool Line(std::string_view line, std::uint64_t number)
    {
        // The line walker does not test the event before the last line: it is tested here for every line.
        if (m_cancel.IsSet()) {
            m_outcome.canceled = true;
            return false;
        }
        m_report.SetProgress(m_lineCount ? static_cast<int>((number - 1) * 100 / m_lineCount) : 0);
        // Only the very first character makes a comment or a header. A '#' or '@' after a blank
        // goes to Entry, which reads it as part of a path.
        if (line.empty() || line.front() == '#')
            return true;
        if (line.front() == '@')
            return Header(line.substr(1), number);
        Entry(line, number);
        return true;
    }

private:
    // A header takes effect for the entries below it and holds until another header changes it, so
    // the order of lines matters. An unknown header is noted as an error and the reading goes on;
    // false is returned only for a cancelled root prompt.
    bool Header(std::string_view text, std::uint64_t number)
    {
        std::string_view value = text;
        if (TakePrefixNoCase(value, "UseRootPath=")) {
            while (!value.empty() && IsBlank(value.front()))
                value.remove_prefix(1);
            // The first character after the blanks decides: "1" turns the root on, any other text
            // or none turns it off. Turning it off also forgets the root, so a later "1" needs a
            // new RootPath= line.
            m_useRoot = !value.empty() && value.front() == '1';
            if (!m_useRoot)
                m_root.clear();
        } else if (TakePrefixNoCase(value, "RootPath=")) {
            std::string root(value);
            NormalizeSlashes(root);
            // The folder chosen goes through the same test, so the loop ends only with an existing
            // folder or a cancelled prompt. The test does not depend on what UseRootPath= said.
            while (!tessarin::sys::IsDirectory(root)) {
                const std::optional<std::string> chosen = m_report.AskRootFolder(
                    root, "Root directory " + root + " doesn't exists.\r\nPlease select root directory");
                if (!chosen) {
                    m_report.SetStatus("Operation Canceled");
                    // Kept apart from canceled: RunHashListVerify sees only that the reading was
                    // stopped, and this flag tells it that the prompt was the cause.
                    m_outcome.rootPromptCanceled = true;
                    return false;
                }
                root = *chosen;
            }
            // Entry joins root and path by plain concatenation, so the root must end with its
            // separator here.
            AppendBackslash(root);
            m_root = root;
        } else if (TakePrefixNoCase(value, "HMAC=")) {
            // An empty value stands for the tab's key, which is absent when the settings carry
            // none; the entries are then computed without a key. Any other value is hex text, and
            // one that yields no bytes clears the key.
            if (value.empty()) {
                m_key = m_settings.tabKey;
            } else {
                std::vector<std::uint8_t> key = HexTextToBytes(value);
                m_key = key.empty() ? std::nullopt : std::optional(std::move(key));
            }
        } else {
            // A string_view has no terminating zero, so the length is passed along with the
            // pointer.
            Error(FormatText("Unknown parameter %.*s at line %llu\r\n", static_cast<int>(text.size()), text.data(),
                             static_cast<unsigned long long>(number)));
        }
        return true;
    }

    void Entry(std::string_view line, std::uint64_t number)
    {
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        if (line.empty())
            return;
        // The first two bars split the line, and further bars belong to the reference:
        // "a/b.txt|X|12|34" gives the path "a/b.txt", the name "X" and the reference "12|34".
        const std::size_t first = line.find('|');
        const std::size_t second = first == std::string_view::npos ? first : line.find('|', first + 1);
        if (second == std::string_view::npos)
            return InvalidLine(number);
        std::string path(line.substr(0, first));
        NormalizeSlashes(path);
        const std::string name(line.substr(first + 1, second - first - 1));
        // Taken without trimming and later compared whole, apart from letter case. A trailing
        // blank, a missing "0x" or missing leading zeros therefore give a mismatch, unlike the
        // typed values that HashValueMatches accepts.
        const std::string reference(line.substr(second + 1));

        // The root and the path as they stand: an entry is only read, so "../x.txt" beside the root is fine.
        const std::string fullPath = m_useRoot ? m_root + path : path;
        m_report.SetStatus(
            FormatText("Generating %s for %s...", name.c_str(), std::string(GetFileNamePart(fullPath)).c_str()));

        // The file is opened before the name is looked up, so a line with both faults reports only
        // the file. Lines that fail here or at the name add to errors and give no result row.
        CFileDataProvider file;
        if (!file.SetFileName(fullPath.c_str()) || !file.Open()) {
            Error(FormatText("Error opening file %s (line %llu)\r\n", fullPath.c_str(),
                             static_cast<unsigned long long>(number)));
            return;
        }
        // A long file's reads end soon after Cancel, not at the end of the file.
        file.SetCancelEvent(&m_cancel);
        // Points into m_key, which only Header changes, so it holds for the whole entry; null
        // means an unkeyed value.
        const std::vector<std::uint8_t>* key = m_key ? &*m_key : nullptr;
        HashRowValue value;
        std::string_view rest = name;
        // rest serves only for this test. ParseCrcCustomName gets the full name because it checks
        // the prefix itself.
        if (TakePrefixNoCase(rest, kCrcCustomName)) {
            CrcParameters parameters{};
            const HashAlgorithmEntry* row = FindHashAlgorithmById(HashId_CrcCustom);
            if (!ParseCrcCustomName(name, parameters) || !row) {
                Error(FormatText("Error retreiving %s information at line %llu\r\n", kCrcCustomName,
                                 static_cast<unsigned long long>(number)));
                return;
            }
            // CustomEngine gives null for a refused model. That comes back as a failed value, so
            // the line still gets a result row, as a mismatch.
            value = ComputeHashRowValue(*row, &file, 0, file.GetSize(), key, CustomEngine(parameters), m_catalog);
        } else {
            const HashAlgorithmEntry* row = FindHashAlgorithmByName(name);
            if (!row) {
                Error(FormatText("Unknown hash type %s at line %llu\r\n", name.c_str(),
                                 static_cast<unsigned long long>(number)));
                return;
            }
            value = ComputeHashRowValue(*row, &file, 0, file.GetSize(), key, nullptr, m_catalog);
        }
        // A read that a cancel cut short is no result, and the run ends as canceled even on the last line.
        if (!value.Ok() && m_cancel.IsSet()) {
            // Line still returns true after this; on any line but the last, its own test of the
            // event then ends the reading.
            m_outcome.canceled = true;
            return;
        }
        // A failed computation leaves the computed value empty, and never counts as a match.
        const bool match = value.Ok() && EqualNoCase(value.value, reference);
        m_outcome.results.push_back(
            {std::move(path), name, reference, std::move(value.value), match ? HashVerifyMatch : HashVerifyMismatch});
    }

    /** The engine of a CRC Custom line; consecutive lines of the same model share one. Null when refused. */
    const CCrcEngine* CustomEngine(const CrcParameters& parameters)
    {
        if (!m_customEngine || !SameParameters(m_customParameters, parameters)) {
            m_customEngine = std::make_unique<CCrcEngine>();
            // Stored before the outcome of the initialisation is known, so a refused model
            // repeated on the next line is not initialised again.
            m_customParameters = parameters;
            m_customEngine->InitFromParameters(parameters);
        }
        return m_customEngine->IsReady() ? m_customEngine.get() : nullptr;
    }

    void InvalidLine(std::uint64_t number)
    {
        Error(FormatText("Invalid data content at line %llu\r\n", static_cast<unsigned long long>(number)));
    }
    void Error(const std::string& text) { m_outcome.errors += text; }

    const HashListVerifySettings& m_settings;
    const tessarin::sys::Event& m_cancel;
    IHashReport& m_report;
    CCrcCatalogCache& m_catalog;
    HashListVerifyOutcome& m_outcome;
    std::uint64_t m_lineCount;
    bool m_useRoot = false;
    std::string m_root;
    // Without a value, entries are computed unkeyed; this is the state until an HMAC= header.
    std::optional<std::vector<std::uint8_t>> m_key;
    // Owns the engine that CustomEngine hands out; that pointer is good until a line with another
    // model replaces it.
    std::unique_ptr<CCrcEngine> m_customEngine;
    CrcParameters m_customParameters{};
};

/** One line of the list, handed to its reader. */
bool HashListLineCallback(const std::string&, std::string_view line, std::uint64_t number, bool, HashListReader& reader)
{
    return reader.Line(line, number);
}

} // namespace

HashListVerifyOutcome RunHashListVerify(const HashListVerifySettings& settings, IHashReport& report,
                                        CCrcCatalogCache& catalog)
{
    const tessarin::sys::Event& cancel = report.CancelEvent();
    HashListVerifyOutcome outcome;
    const std::string& path = settings.path;
    // A relative path is taken from the application's folder, not from the current directory. The
    // messages keep the path as it was given.
    const std::string resolved = IsRelativePath(path) ? GetApplicationDirectory() + path : path;
    tessarin::sys::FileId id;
    // The id itself is not used; getting one shows that the file exists.
    if (path.empty() || !tessarin::sys::GetFileId(resolved, id)) {
        outcome.fileMissing = true;
        outcome.message = "Error file " + path + " doesn't exists";
        return outcome;
    }
    // The lines are counted first, for the progress.
    std::uint64_t lineCount = 0;
    bool stopped = false;
    // This callback never asks to stop, so stopped stands for the cancel event here, and the
    // second pass is then skipped.
    bool read = ForEachTextFileLine(
        resolved, &cancel,
        [&](const std::string&, std::string_view, std::uint64_t, bool) {
            ++lineCount;
            return true;
        },
        &stopped);
    if (read && !stopped) {
        HashListReader reader(settings, report, catalog, outcome, lineCount);
        read = ForEachTextFileLine(
            resolved, &cancel,
            [&](const std::string& name, std::string_view line, std::uint64_t number, bool last) {
                return HashListLineCallback(name, line, number, last, reader);
            },
            &stopped);
    }
    // The read error takes the place of the collected errors in message; those, and the results so
    // far, stay in outcome.
    if (!read) {
        outcome.readFailed = true;
        outcome.message = "Error reading content of " + path;
        return outcome;
    }
    // A false from Line stops the walk for a cancel and for a refused root prompt alike, and only
    // the first counts as canceled.
    if (stopped && !outcome.rootPromptCanceled)
        outcome.canceled = true;
    if (!outcome.errors.empty()) {
        CWideStringBuffer message;
        message.Append(outcome.errors);
        message.PrependErrorHeader();
        outcome.message = message.Text();
    }
    return outcome;
}
