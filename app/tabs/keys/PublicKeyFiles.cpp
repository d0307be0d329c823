// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/PublicKeyFiles.h"

#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "framework/PathUtils.h"
#include "hashing/Base64Operations.h"
#include "platform/sys/File.h"

#include <cstdio>
#include <cstring>

// Supplies what the key jobs build on: a byte holder that wipes itself, providers over memory and
// files that are released by scope, decoding of hex or Base64 input, and the path and name rules
// for key files. The provider factories return null on failure, and DecodeInputData builds on
// NewMemoryProvider, adding a reason text. Scope releases a provider but does not call
// WipeMemoryProvider, so callers holding key material call it first. Here the old bytes are wiped
// before the move, because the vector would otherwise free them with their contents intact; the
// self-check keeps an object from wiping its own data.
SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        Wipe();
        m_bytes = std::move(other.m_bytes);
    }
    return *this;
}

void SecretBytes::Wipe()
{
    // Must come before clear(), after which size() is 0 and nothing would be overwritten.
    // explicit_bzero is used because the compiler may drop a plain memset on memory that is not
    // read again.
    if (!m_bytes.empty())
        explicit_bzero(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

ProviderPtr NewMemoryProvider()
{
    auto* memory = new CExpandableBufferDataProvider;
    // Ownership is taken before the setup calls, so the early return releases the half-prepared
    // provider.
    ProviderPtr owned(memory);
    if (!memory->Reset(4096) || !memory->SetWritable(1) || !memory->Open())
        return nullptr;
    return owned;
}

void WipeMemoryProvider(IDataProvider* provider)
{
    // The class code guards the static_cast below; a provider of another class must not be treated
    // as an expandable buffer.
    if (!provider || provider->GetClassCode() != 4)
        return;
    auto* memory = static_cast<CExpandableBufferDataProvider*>(provider);
    // Covers the full capacity, not the current size, since bytes beyond the present end may be
    // left from earlier content.
    if (memory->GetBuffer() && memory->GetCapacity())
        explicit_bzero(memory->GetBuffer(), static_cast<std::size_t>(memory->GetCapacity()));
}

ProviderPtr OpenInputFile(const std::string& path)
{
    auto* file = new CFileDataProvider;
    ProviderPtr owned(file);
    if (!file->SetFileName(path.c_str()) || !file->Open())
        return nullptr;
    return owned;
}

ProviderPtr DecodeInputData(IDataProvider* input, std::uint64_t start, std::uint64_t size, int format,
                            std::string& error)
{
    ProviderPtr memory = NewMemoryProvider();
    auto* buffer = static_cast<CExpandableBufferDataProvider*>(memory.get());
    // Also catches a failed NewMemoryProvider, because casting a null pointer gives null. size is
    // ample for the result: hex turns two characters into one byte, Base64 four into three.
    if (!buffer || !buffer->Reserve(size)) {
        error = "Not enough memory";
        return nullptr;
    }
    if (format == 1) {
        std::uint64_t written = 0;
        if (!memory->FromHexAnsi(0, input, start, size, &written)) {
            error = "Error reading the hex text";
            return nullptr;
        }
        return memory;
    }
    char text[1024] = {};
    // Format 3 selects the URL alphabet; anything else that reaches this point is decoded as
    // standard Base64.
    if (DecodeBase64(input, start, size, memory.get(), format == 3 ? 1 : 0, text, sizeof text) != 1) {
        error = text[0] ? text : "Base64 decoding error";
        return nullptr;
    }
    return memory;
}

std::string ResolvePath(std::string path)
{
    // Slashes are unified first, so the relative-path test sees a single separator style.
    NormalizeSlashes(path);
    return IsRelativePath(path) ? GetAbsolutePath(path) : path;
}

std::string PathWithoutExtension(const std::string& path)
{
    const std::string_view extension = GetFileExtension(path);
    // A trailing dot counts as an empty extension and is cut too: "/k/key." and "/k/key.pem" both
    // give "/k/key", by removing 0 + 1 and 3 + 1 characters.
    if (extension.empty() && (path.empty() || path.back() != '.'))
        return path;
    return path.substr(0, path.size() - extension.size() - 1);
}

KeyFileSet ChooseKeyFileNames(const std::string& folder, const std::string& tag, const tessarin::sys::LocalTime& time,
                              KeyForms forms)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u_%02u_%02u_%02u_%02u_%02u", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    const std::string middle = (tag.empty() ? std::string() : tag + "_") + stamp;
    // The first try has no suffix, the second gets "_2". One taken name rejects the whole set, so
    // public and private files keep matching names.
    for (unsigned n = 1;; ++n) {
        const std::string unique = middle + (n == 1 ? std::string() : "_" + std::to_string(n));
        auto name = [&](const char* kind, const char* ending, bool wanted) {
            return wanted ? folder + kind + unique + ending : std::string();
        };
        KeyFileSet set{name("PublicKey_", ".bin", forms.derBinary), name("PrivateKey_", ".bin", forms.derBinary),
                       name("PublicKey_", ".hex", forms.derHex),    name("PrivateKey_", ".hex", forms.derHex),
                       name("PublicKey_", "_PEM.txt", forms.pem),   name("PrivateKey_", "_PEM.txt", forms.pem)};
        bool taken = false;
        for (const std::string* path :
             {&set.publicBin, &set.privateBin, &set.publicHex, &set.privateHex, &set.publicPem, &set.privatePem})
            taken = taken || (!path->empty() && tessarin::sys::NameTaken(*path)); // a dangling link too
        // The search is bounded: the set ending in "_1000" is returned even if taken. The check
        // also reserves nothing, so the caller must create the files without replacing.
        if (!taken || n == 1000)
            return set;
    }
}
