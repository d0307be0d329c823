// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/shared/RunOutput.h"

#include "data/CFileDataProvider.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

CRunOutput::CRunOutput() = default;

CRunOutput::~CRunOutput()
{
    Discard();
}

bool CRunOutput::Create(const std::string& path, OutputAccess access)
{
    Discard();
    m_path = path;
    m_error.clear();
    const std::string failure = "Error creating file " + path;

    struct stat st
    {};
    const bool exists = lstat(path.c_str(), &st) == 0;
    // Found before any work is done: the rename at the end could not put a file there.
    if (exists && S_ISDIR(st.st_mode)) {
        m_error = failure + ": " + tessarin::sys::SystemErrorText(EISDIR);
        return false;
    }
    const bool keepMode = access == OutputAccess::Normal && exists && S_ISREG(st.st_mode);
    // A replaced file's own read and write bits from the start (the umask can only narrow them): no wider than
    // the older file while it is written, and not owner-only where the older file was not, since owner-only
    // outputs are flushed to the disk at the close, which would slow down every run over earlier outputs.
    const unsigned mode = access == OutputAccess::Private
                              ? CFileDataProvider::kModePrivate
                              : (keepMode ? (st.st_mode & 0666) : CFileDataProvider::kModeNormal);

    int error = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto* data = new CFileDataProvider();
        m_temp = tessarin::sys::TemporaryNameBeside(path);
        data->SetFileName(m_temp.c_str());
        data->SetWritable(1);
        data->SetCreationDisposition(CFileDataProvider::kCreateNew);
        data->SetCreateMode(mode);
        if (data->Open()) {
            m_data = data;
            break;
        }
        error = errno;
        data->Release();
        m_temp.clear();
        if (error != EEXIST)
            break;
    }
    if (!m_data) {
        m_error = failure + ": " + tessarin::sys::SystemErrorText(error);
        return false;
    }
    if (keepMode)
        fchmod(m_data->GetHandle(), st.st_mode & 07777);
    return true;
}

IDataProvider* CRunOutput::Data()
{
    return m_data;
}

bool CRunOutput::Close()
{
    if (!m_data)
        return m_closed;
    errno = 0;
    const bool closed = m_data->Close() != 0;
    const int error = errno;
    m_data->Release();
    m_data = nullptr;
    if (!closed) {
        Fail(error);
        return false;
    }
    m_closed = true;
    return true;
}

bool CRunOutput::Commit()
{
    if (!Close())
        return false;
    m_closed = false;
    if (std::rename(m_temp.c_str(), m_path.c_str()) != 0) {
        Fail(errno);
        return false;
    }
    m_temp.clear();
    return true;
}

void CRunOutput::Fail(int error)
{
    unlink(m_temp.c_str());
    m_temp.clear();
    m_closed = false;
    m_error = "Error writing file " + m_path + ": " + tessarin::sys::SystemErrorText(error ? error : EIO);
}

void CRunOutput::Discard()
{
    if (m_data) {
        m_data->Close();
        m_data->Release();
        m_data = nullptr;
    }
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_closed = false;
}

std::string CRunOutputNames::Claim(const std::string& folder, const std::string& stem, const std::string& ending)
{
    std::string path = folder + stem + ending;
    for (unsigned n = 2; !m_claimed.insert(path).second; ++n)
        path = folder + stem + "_" + std::to_string(n) + ending;
    return path;
}

std::string CRunOutputNames::Claim(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    return Claim(path.substr(0, nameStart), path.substr(nameStart, dot - nameStart), path.substr(dot));
}
