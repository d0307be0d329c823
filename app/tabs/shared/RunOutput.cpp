// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/shared/RunOutput.h"

#include "data/CFileDataProvider.h"
#include "platform/sys/SystemError.h"

#include <cerrno>

// Pairs a replacing file with a data provider laid over its descriptor: the engine writes through
// the provider, and the file takes the name only in Commit. Create opens both, Close ends the
// provider and finishes the file, and Commit closes first where that is still to be done. A
// non-null m_data means the output is still being written; m_closed means it is finished but not
// yet in place. Discard resets both, and the destructor and a new Create go through it. Helpers
// below commit several outputs as a group and keep names apart within a run.
CRunOutput::CRunOutput() = default;

CRunOutput::~CRunOutput()
{
    Discard();
}

bool CRunOutput::Create(const std::string& path, OutputAccess access, OutputCommit commit)
{
    Discard();
    m_path = path;
    m_error.clear();
    m_reason.clear();
    const bool secret = access == OutputAccess::Private;
    // Owner-only outputs are flushed to the disk before they take the name; others are not, which would slow
    // down every run over earlier outputs.
    m_durable = secret;
    tessarin::sys::ReplaceOptions options;
    options.mode = secret ? CFileDataProvider::kModePrivate : CFileDataProvider::kModeNormal;
    options.ownerOnly = secret;
    options.exclusive = commit == OutputCommit::NeverReplace;
    if (!m_file.Open(path, options)) {
        Fail("Error creating file ");
        return false;
    }
    auto* data = new CFileDataProvider();
    // The data is known by the output's name: an engine's error line names what the user chose.
    data->SetFileName(path.c_str());
    // The provider works on the descriptor m_file opened, so on every path here it is closed or
    // released before m_file is finished, discarded or committed.
    data->AttachHandle(m_file.Descriptor());
    data->SetWritable(1);
    if (!data->Open()) {
        // m_data is not set yet, so Discard would not see this provider; it has to be released
        // here.
        data->Release();
        m_file.Discard();
        m_reason = tessarin::sys::SystemErrorText(EIO);
        m_error = "Error creating file " + path + ": " + m_reason;
        return false;
    }
    m_data = data;
    return true;
}

IDataProvider* CRunOutput::Data()
{
    return m_data;
}

bool CRunOutput::Close()
{
    // Nothing is open: true after an earlier successful Close, false when nothing was created or
    // the output was discarded or committed.
    if (!m_data)
        return m_closed;
    // The result below depends on Finish alone, so a failed write is handed to m_file before it.
    if (const int error = CloseData())
        m_file.Fail(error);
    if (!m_file.Finish(m_durable)) {
        Fail("Error writing file ");
        return false;
    }
    m_closed = true;
    return true;
}

bool CRunOutput::Commit()
{
    if (!Close())
        return false;
    // Cleared before the file is put in place, so a second Commit returns false instead of placing
    // it twice.
    m_closed = false;
    if (!m_file.Commit(m_durable)) {
        Fail("Error writing file ");
        return false;
    }
    return true;
}

int CRunOutput::CloseData()
{
    // The data's close reports a write that failed since it opened, with that write's reason.
    errno = 0;
    const bool written = m_data->Close() != 0;
    // Taken before Release, which may change errno. It counts only when Close failed; a failure
    // that left errno at 0 becomes EIO.
    const int error = errno;
    m_data->Release();
    m_data = nullptr;
    return written ? 0 : error ? error : EIO;
}

void CRunOutput::Fail(const char* what)
{
    m_file.Discard();
    m_closed = false;
    // Read after the Discard above, so this relies on m_file keeping its error text through it.
    m_reason = m_file.ErrorText().empty() ? tessarin::sys::SystemErrorText(EIO) : m_file.ErrorText();
    m_error = what + m_path + ": " + m_reason;
}

bool CRunOutput::DropAfterEngineFailure()
{
    if (!m_data) {
        Discard();
        return false;
    }
    // Closed apart from Discard, which ignores the result of the close: that result tells a failed
    // write from a fault of the engine itself.
    const int error = CloseData();
    Discard();
    if (!error)
        return false;
    m_reason = tessarin::sys::SystemErrorText(error);
    m_error = "Error writing file " + m_path + ": " + m_reason;
    return true;
}

void CRunOutput::Discard()
{
    if (m_data) {
        m_data->Close();
        m_data->Release();
        m_data = nullptr;
    }
    m_file.Discard();
    m_closed = false;
}

CRunOutput* CommitInOrder(std::initializer_list<CRunOutput*> outputs)
{
    CRunOutput* failed = nullptr;
    for (CRunOutput* output : outputs) {
        if (!output)
            continue;
        // Outputs already in place stay there. With A, B and C where B fails, A is in place, B and
        // C are dropped, and B is returned.
        if (failed)
            output->Discard();
        else if (!output->Commit())
            failed = output;
    }
    return failed;
}

std::string CRunOutputNames::Claim(const std::string& folder, const std::string& stem, const std::string& ending)
{
    std::string path = folder + stem + ending;
    // The insert both tests and claims a name, so generated names count too: after "a.sig" and
    // "a_2.sig" are taken, an input with the stem "a_2" gets "a_2_2.sig". Only names of this run
    // are compared, not files on the disk.
    for (unsigned n = 2; !m_claimed.insert(path).second; ++n)
        path = folder + stem + "_" + std::to_string(n) + ending;
    return path;
}

std::string CRunOutputNames::Claim(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot in the folder part or at the start of the name begins no ending: a repeated "/d.x/key"
    // becomes "/d.x/key_2" and "/d/.key" becomes "/d/.key_2", while "/d/b.tar.gz" becomes
    // "/d/b.tar_2.gz".
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    return Claim(path.substr(0, nameStart), path.substr(nameStart, dot - nameStart), path.substr(dot));
}
