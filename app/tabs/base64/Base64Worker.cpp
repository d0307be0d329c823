// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/base64/Base64Worker.h"

#include "app/CInputSource.h"
#include "app/tabs/shared/ItemRun.h"
#include "app/tabs/shared/RunOutput.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/IDataProvider.h"
#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "hashing/Base64Operations.h"
#include "platform/sys/Directory.h"
#include "platform/sys/TextCodec.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kEngineErrorSize = 1024;

int RunEngine(bool encode, const RunItem& item, IDataProvider* output, bool url, char* errorText)
{
    return encode ? EncodeBase64(item.data, item.start, item.size, output, url ? 1 : 0, errorText, kEngineErrorSize)
                  : DecodeBase64(item.data, item.start, item.size, output, url ? 1 : 0, errorText, kEngineErrorSize);
}

/** The state of one run, so that every way out of it passes through one end. */
class Base64Run
{
public:
    Base64Run(const Base64Request& request, CInputSource& source, IBase64Report& report)
        : m_request(request), m_source(source), m_report(report), m_run(source, report)
    {
        // Every way out ends at "Ready", after the wait cursor went off (the page then goes idle).
        m_run.SetClosingStatus("Ready");
        m_run.SetItemProgress(CItemRun::ItemProgress::BeforeItem);
    }

    void Run()
    {
        Work();
        if (m_waitCursor)
            m_report.SetWaitCursor(false);
    }

private:
    void Work()
    {
        // The source's own error is shown before the wait cursor comes on.
        if (m_source.GetErrorText().empty()) {
            m_report.SetWaitCursor(true);
            m_waitCursor = true;
            // Straight to the page, so that the paced "Processing <name>..." of a first item is not held back.
            m_report.SetStatus(m_request.encode ? "Encoding..." : "Decoding...");
        }
        if (!m_run.Prepare())
            return;

        m_mode = m_request.outputMode;
        // A list always writes files; a single input never has the list's modes.
        if (m_run.IsList() && m_mode < OutputMode_NextToInput)
            m_mode = OutputMode_NextToInput;
        else if (!m_run.IsList() && m_mode >= OutputMode_NextToInput)
            m_mode = OutputMode_File;

        if (m_mode == OutputMode_SingleFolder) {
            std::string error;
            m_outputFolder = PrepareOutputDirectory(m_request.outputText, error);
            if (m_outputFolder.empty()) {
                m_report.ShowMessage(error, RunMessage::Error);
                return;
            }
        }

        m_run.ForEach([this](RunItem& item) { return CodeItem(item); });
        if (m_stopped)
            return; // a wrong output file ends the run at once, with its box only
        const bool completed = m_run.End();
        if (m_mode == OutputMode_SingleFolder)
            m_run.OfferFolder("Operation completed\r\nDo you want to open the output directory ?", m_outputFolder,
                              m_written);
        else if (completed && !m_run.HasErrors() && m_request.showMessageBoxOnSuccess)
            m_report.ShowMessage("Operation Completed", RunMessage::Information);
    }

    /** Encodes or decodes one item into its output. */
    ItemStep CodeItem(const RunItem& item)
    {
        // A typed buffer has no name to show.
        if (item.name.empty())
            m_run.Status(std::string());

        std::string outputPath;
        if (m_mode == OutputMode_File) {
            std::string error;
            outputPath = ResolveOutputFilePath(m_request.outputText, item.data, error);
            if (outputPath.empty()) {
                m_report.ShowMessage(error, RunMessage::Error);
                m_stopped = true;
                return ItemStep::Stop;
            }
        } else if (m_mode != OutputMode_Buffer) {
            // Inputs of one name from several folders must not write one output.
            const std::string& folder = m_mode == OutputMode_NextToInput ? item.folder : m_outputFolder;
            outputPath = m_names.Claim(folder, item.name, Base64OutputEnding(m_request.encode));
            if (item.data->IsSameFileName(outputPath.c_str())) {
                m_run.AddError(item.name, "Output file can't be the same as input file");
                return ItemStep::Next;
            }
        }

        char errorText[kEngineErrorSize] = {};
        if (m_mode == OutputMode_Buffer) {
            auto* output = new CExpandableBufferDataProvider();
            output->Reset(4096);
            output->SetWritable(1);
            output->Open();
            if (RunEngine(m_request.encode, item, output, m_request.urlMode, errorText))
                m_report.ShowResult(Base64BufferText(m_request.encode, output->GetBuffer(), output->GetSize()));
            else
                AddEngineError(item, errorText);
            output->Close();
            output->Release();
            return ItemStep::Next;
        }

        // Found before the work: a name that cannot take a file is one error line.
        CRunOutput output;
        if (!output.Create(outputPath)) {
            m_run.AddErrorLine(output.ErrorText());
            return ItemStep::Next;
        }
        if (!RunEngine(m_request.encode, item, output.Data(), m_request.urlMode, errorText)) {
            if (output.DropAfterEngineFailure())
                m_run.AddError(item.name, output.ErrorText());
            else
                AddEngineError(item, errorText);
        } else if (output.Commit()) {
            m_written.push_back(outputPath);
        } else if (!output.Canceled()) {
            m_run.AddError(item.name, output.ErrorText());
        }
        return ItemStep::Next;
    }

    /** A failed engine's reason; none when a cancel stopped it. */
    void AddEngineError(const RunItem& item, const char* errorText)
    {
        if (errorText[0] != '\0' && !m_run.IsCanceled())
            m_run.AddError(item.name, errorText);
    }

    const Base64Request& m_request;
    CInputSource& m_source;
    IBase64Report& m_report;
    CItemRun m_run;
    CRunOutputNames m_names;
    int m_mode = OutputMode_Buffer;
    bool m_waitCursor = false;
    bool m_stopped = false;
    std::string m_outputFolder;
    std::vector<std::string> m_written;
};

} // namespace

std::string Base64OutputEnding(bool encode)
{
    return encode ? ".b64" : ".b64.decoded";
}

std::string Base64BufferText(bool encode, const std::uint8_t* bytes, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    if (encode) {
        // One allocation: the text may be tens of megabytes.
        const std::string_view title = "Base64 encoded result (text):\r\n";
        std::string result;
        result.reserve(title.size() + size);
        result.append(title).append(text, size);
        return result;
    }

    std::string result = "Base64 decoded result (hexa):\r\n" + BytesToHexText(bytes, size);
    if (std::find(bytes, bytes + size, 0) == bytes + size) {
        result += "\r\n\r\nBase64 decoded result (Ascii text):\r\n";
        result.append(text, size);
        return result;
    }
    const std::u16string units = tessarin::sys::Utf16LeBytesToString(std::string_view(text, size));
    if (units.find(u'\0') == std::u16string::npos) {
        result += "\r\n\r\nBase64 decoded result (Unicode text):\r\n";
        result += tessarin::sys::Utf16ToUtf8(units);
    }
    return result;
}

std::string ResolveOutputFilePath(const std::string& outputText, IDataProvider* input, std::string& errorText)
{
    if (outputText.empty()) {
        errorText = "Error empty output file name";
        return {};
    }
    std::string path = outputText;
    NormalizeSlashes(path);
    path = GetAbsolutePath(path);
    if (path.empty()) {
        errorText = "Empty output file path.\r\nPlease specify ouput file name or select output buffer";
        return {};
    }
    // Decided by device and inode: "./a", "a" and a link to a all name the input.
    if (input && input->IsSameFileName(path.c_str())) {
        errorText = "Output file can't be the same as input file";
        return {};
    }
    if (!CreateFileDirectories(path)) {
        errorText = "Error creating directory for output file";
        return {};
    }
    return path;
}

std::string PrepareOutputDirectory(const std::string& outputText, std::string& errorText)
{
    std::string folder = outputText;
    NormalizeSlashes(folder);
    folder = GetAbsolutePath(folder);
    if (!tessarin::sys::IsDirectory(folder) && !CreateDirectoryTree(folder)) {
        errorText = "Can't create output directory";
        return {};
    }
    AppendBackslash(folder);
    return folder;
}

void Base64Worker(const Base64Request& request, CInputSource& source, IBase64Report& report)
{
    Base64Run(request, source, report).Run();
}
