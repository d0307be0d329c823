// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/base64/Base64Worker.h"

#include "app/CInputSource.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "data/IDataProvider.h"
#include "framework/CWideStringBuffer.h"
#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "hashing/Base64Operations.h"
#include "platform/sys/Directory.h"
#include "platform/sys/Event.h"
#include "platform/sys/File.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/TextCodec.h"

#include <algorithm>

namespace {

constexpr int kEngineErrorSize = 1024;

std::string ProviderPath(IDataProvider* provider)
{
    std::string path;
    if (provider && provider->GetClassCode() == 11) {
        std::string buffer(tessarin::sys::kMaxPathLength + 1, '\0');
        static_cast<CFileDataProvider*>(provider)->GetFinalPathName(buffer.data(), buffer.size());
        path = buffer.c_str();
    }
    return path;
}

int RunEngine(bool encode, IDataProvider* input, std::uint64_t start, std::uint64_t size, IDataProvider* output,
              bool url, char* errorText)
{
    return encode ? EncodeBase64(input, start, size, output, url ? 1 : 0, errorText, kEngineErrorSize)
                  : DecodeBase64(input, start, size, output, url ? 1 : 0, errorText, kEngineErrorSize);
}

/**
 * The output of one file: the engines hand their text over a few bytes at a time, and a system call for each
 * piece would cost far more than the coding itself. Written in order from offset 0 (the sink's way), gathered
 * into large pieces and appended to the replacing file; Close writes the rest.
 */
class CReplacingFileOutput final : public IDataProvider
{
public:
    explicit CReplacingFileOutput(tessarin::sys::ReplacingFile& file) : m_file(file) {}

    int Read(std::uint64_t, std::uint64_t, void*, std::uint64_t* read) override
    {
        if (read)
            *read = 0;
        return 0;
    }
    int Open() override
    {
        m_buffer.reserve(kPiece);
        SetOpenFlag(1);
        return 1;
    }
    /** Writes what is gathered; 0 when that or an earlier write failed. */
    int Close() override
    {
        const bool flushed = Flush();
        SetOpenFlag(0);
        return flushed && !m_failed ? 1 : 0;
    }
    std::uint32_t GetKindCode() override { return 3; }
    std::uint32_t GetClassCode() override { return 0; }
    std::uint64_t GetSize() override { return m_flushed + m_buffer.size(); }
    int GetDescription(char* buffer, std::size_t capacity) override
    {
        if (capacity == 0)
            return 0;
        const std::string_view path = Utf8Prefix(m_file.Path(), capacity - 1);
        path.copy(buffer, path.size());
        buffer[path.size()] = '\0';
        return 1;
    }
    int Write(std::uint64_t offset, std::uint64_t count, const void* data, std::uint64_t* written) override
    {
        if (written)
            *written = 0;
        if (!IsOpen() || !IsWritable() || m_failed || offset != GetSize() || data == nullptr)
            return 0;
        m_buffer.append(static_cast<const char*>(data), count);
        if (m_buffer.size() >= kPiece && !Flush())
            return 0;
        if (written)
            *written = count;
        return 1;
    }

private:
    static constexpr std::size_t kPiece = std::size_t(1) << 20;

    bool Flush()
    {
        if (m_buffer.empty() || m_failed)
            return !m_failed;
        m_failed = !m_file.Write(m_buffer);
        m_flushed += m_buffer.size();
        m_buffer.clear();
        return !m_failed;
    }

    tessarin::sys::ReplacingFile& m_file;
    std::string m_buffer;
    std::uint64_t m_flushed = 0;
    bool m_failed = false;
};

/** The state of one run, so that every way out of it passes through one end. */
class Base64Run
{
public:
    Base64Run(const Base64Request& request, CInputSource& source, IBase64WorkerUi& ui)
        : m_request(request), m_source(source), m_ui(ui)
    {}

    void Run()
    {
        Work();
        // Every path: the wait cursor off, the status back to "Ready" (the page then goes idle).
        if (m_waitCursor)
            m_ui.SetWaitCursor(false);
        m_ui.SetStatusText("Ready");
    }

private:
    bool Canceled() const { return m_ui.CancelEvent().IsSet(); }

    void Work()
    {
        if (!m_source.GetErrorText().empty()) {
            m_ui.ShowError(m_source.GetErrorText());
            return;
        }
        m_list = IsMultiFileType(m_source.GetInputType());
        m_mode = m_request.outputMode;
        // A list always writes files; a single input never has the list's modes.
        if (m_list && m_mode < OutputMode_NextToInput)
            m_mode = OutputMode_NextToInput;
        else if (!m_list && m_mode >= OutputMode_NextToInput)
            m_mode = OutputMode_File;

        m_ui.SetWaitCursor(true);
        m_waitCursor = true;
        m_ui.SetStatusText(m_request.encode ? "Encoding..." : "Decoding...");

        std::size_t count = 1;
        if (m_list) {
            m_ui.SetStatusText("Generating files list...");
            int stopped = 0;
            const int found = m_source.BuildFileList(&m_ui.CancelEvent(), stopped);
            if (stopped) {
                m_ui.SetStatusText("Operation Canceled");
                return;
            }
            if (!found) {
                if (m_source.GetInputType() == InputType_Folder) {
                    m_ui.ShowError("No file found. Check folder filters");
                    m_ui.SetStatusText("No files found. Check folder filters");
                } else {
                    m_ui.ShowError("Empty file list");
                    m_ui.SetStatusText("Empty file list");
                }
                return;
            }
            count = m_source.GetItemCount();
        } else if (!m_source.GetProvider()) {
            return;
        }

        if (m_mode == OutputMode_SingleFolder) {
            std::string error;
            m_outputFolder = PrepareOutputDirectory(m_request.outputText, error);
            if (m_outputFolder.empty()) {
                m_ui.ShowError(error);
                return;
            }
        }

        for (std::size_t index = 0; index < count; ++index) {
            if (Canceled()) {
                m_ui.SetStatusText("Operation Canceled");
                break;
            }
            if (!DoItem(index, count))
                return; // a wrong output file ends the run at once, with its box only
        }

        if (Canceled()) {
            m_ui.SetStatusText("Operation Canceled");
        } else {
            m_ui.SetProgress(100);
            m_ui.SetStatusText("Operation Completed");
        }
        if (m_errors.Count() != 0) {
            m_errors.PrependErrorHeader();
            m_ui.ShowError(m_errors.Text());
        }
        if (m_mode == OutputMode_SingleFolder) {
            if (!m_written.empty() &&
                m_ui.AskQuestion("Operation completed\r\nDo you want to open the output directory ?"))
                m_ui.ShowFilesInFolder(m_outputFolder, m_written);
        } else if (m_errors.Count() == 0 && !Canceled() && m_request.showMessageBoxOnSuccess) {
            m_ui.ShowInformation("Operation Completed");
        }
    }

    /** One input item; false when the run must end at once. */
    bool DoItem(std::size_t index, std::size_t count)
    {
        IDataProvider* input = nullptr;
        std::uint64_t start = 0;
        std::uint64_t size = 0;
        std::string fullPath;
        if (m_list) {
            input = m_source.OpenNextFile();
            if (!input) {
                m_errors.Append(m_source.GetErrorText());
                return true;
            }
            size = input->GetSize();
        } else {
            input = m_source.GetProvider();
            if (m_source.GetInputType() == InputType_Custom) {
                start = m_source.GetOffset();
                size = m_source.GetLength();
            } else {
                size = input->GetSize();
            }
        }
        fullPath = ProviderPath(input);
        const std::string name(GetFileNamePart(fullPath));
        const bool keepGoing = Process(input, start, size, fullPath, name);
        if (keepGoing && count >= 2)
            m_ui.SetProgress(static_cast<int>(index * 100 / count));
        if (m_list)
            input->Release();
        return keepGoing;
    }

    bool Process(IDataProvider* input, std::uint64_t start, std::uint64_t size, const std::string& fullPath,
                 const std::string& name)
    {
        m_ui.SetStatusText(name.empty() ? std::string() : "Processing " + name + "...");
        const std::string prefix = name.empty() ? std::string() : name + ":";

        std::string outputPath;
        if (m_mode == OutputMode_File) {
            std::string error;
            outputPath = ResolveOutputFilePath(m_request.outputText, input, error);
            if (outputPath.empty()) {
                m_ui.ShowError(error);
                return false;
            }
        } else if (m_mode != OutputMode_Buffer) {
            std::string folder = m_outputFolder;
            if (m_mode == OutputMode_NextToInput && !GetDirectoryPart(fullPath, folder))
                folder = GetApplicationDirectory();
            outputPath = folder + Base64OutputName(name, m_request.encode);
            if (input->IsSameFileName(outputPath.c_str())) {
                m_errors.Append(prefix + "Output file can't be the same as input file\r\n");
                return true;
            }
        }

        char errorText[kEngineErrorSize] = {};
        if (m_mode == OutputMode_Buffer) {
            auto* output = new CExpandableBufferDataProvider();
            output->Reset(4096);
            output->SetWritable(1);
            output->Open();
            if (RunEngine(m_request.encode, input, start, size, output, m_request.urlMode, errorText))
                m_ui.ShowResult(Base64BufferText(m_request.encode, output->GetBuffer(), output->GetSize()));
            else
                AddEngineError(prefix, errorText);
            output->Close();
            output->Release();
            return true;
        }

        // The result replaces an older file only when it is whole: a failed or partial one leaves no trace.
        tessarin::sys::ReplacingFile file;
        if (!file.Open(outputPath)) {
            m_errors.Append("Error creating file " + outputPath + "\r\n");
            return true;
        }
        auto* output = new CReplacingFileOutput(file);
        output->SetWritable(1);
        output->Open();
        const bool done = RunEngine(m_request.encode, input, start, size, output, m_request.urlMode, errorText) != 0;
        const bool flushed = output->Close() != 0;
        output->Release();
        if (!done) {
            AddEngineError(prefix, errorText);
        } else if (!flushed || !file.Commit(false)) {
            m_errors.Append(prefix + "Error writing file " + outputPath + ": " + file.ErrorText() + "\r\n");
        } else {
            m_written.push_back(outputPath);
        }
        return true;
    }

    void AddEngineError(const std::string& prefix, const char* errorText)
    {
        if (errorText[0] == '\0')
            return;
        m_errors.Append(prefix);
        m_errors.AppendAnsi(errorText);
        m_errors.Append("\r\n");
    }

    const Base64Request& m_request;
    CInputSource& m_source;
    IBase64WorkerUi& m_ui;
    bool m_list = false;
    int m_mode = OutputMode_Buffer;
    bool m_waitCursor = false;
    std::string m_outputFolder;
    CWideStringBuffer m_errors;
    std::vector<std::string> m_written;
};

} // namespace

std::string Base64OutputName(const std::string& inputName, bool encode)
{
    return inputName + (encode ? ".b64" : ".b64.decoded");
}

std::string Base64BufferText(bool encode, const std::uint8_t* bytes, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    if (encode)
        return "Base64 encoded result (text):\r\n" + std::string(text, size);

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

void RunBase64(const Base64Request& request, CInputSource& source, IBase64WorkerUi& ui)
{
    Base64Run(request, source, ui).Run();
}
