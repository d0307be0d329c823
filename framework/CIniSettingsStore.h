// SPDX-License-Identifier: GPL-3.0-or-later
// Settings in the program's ini file (sys::GetIniFilePath): strings, integers, unsigned 64-bit decimals and
// binary values as upper-case hex pairs. A store lives for one job on one thread; it keeps nothing of the
// file between calls, so stores on the same file may be used on several threads at once (each write is one
// locked rewrite of the file, see platform/sys/IniFile.h).
//
// Text is UTF-8. Buffer sizes of the reads count bytes (the character counts of the old interface); a cut
// never splits a UTF-8 sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CIniSettingsStore;

/** Room for a value when the caller names no size. */
inline constexpr std::size_t kIniValueBufferSize = 65536;
/** Longest section name, with its terminator (SetSection refuses longer names). */
inline constexpr std::size_t kIniSectionNameSize = 260;

class ISettingsFile
{
public:
    virtual ~ISettingsFile() = default;
    virtual const std::string& GetFilePath() const = 0;
    virtual std::string CopyFilePath() const = 0;
    /** Calls callback with each section name in file order until it returns false; true. */
    virtual bool EnumSectionNames(const std::function<bool(const std::string& name)>& callback) const = 0;
};

class ISettingsSection
{
public:
    virtual ~ISettingsSection() = default;
    /** False (section unchanged) when the name with its terminator exceeds kIniSectionNameSize bytes. */
    virtual bool SetSection(std::string_view section) = 0;
    virtual CIniSettingsStore* GetStore() = 0;
    virtual std::string CopySection() const = 0;
};

class ISettingsReader : public virtual ISettingsSection
{
public:
    /** out = the value parsed as decimal (leading digits); false and out = defaultValue when it does not parse. */
    virtual bool ReadUInt64(std::string_view key, std::uint64_t defaultValue, std::uint64_t& out) = 0;
    /** out = the value as a signed 32-bit integer (default when missing or not a number); always true. */
    virtual bool ReadInt(std::string_view key, int defaultValue, int& out) = 0;
    /**
     * out = the value (defaultValue when missing). False when the value has bufferSize - 2 bytes or more:
     * out then holds its first bufferSize - 1 bytes (cut at a character boundary).
     */
    virtual bool ReadString(std::string_view key, std::string_view defaultValue, std::string& out,
                            std::size_t bufferSize = kIniValueBufferSize) = 0;
    /**
     * Hex pairs into buffer (at most size bytes); count = bytes converted, stopping at the first pair that is
     * not hex; an odd last digit is ignored. False (count 0) when the text has 2 x size + 1 digits or more.
     * True for a missing key (count 0).
     */
    virtual bool ReadBinary(std::string_view key, std::uint8_t* buffer, std::size_t size, std::size_t& count) = 0;
    virtual bool ReadSectionInt(std::string_view section, std::string_view key, int defaultValue, int& out) = 0;
    virtual bool ReadSectionString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                   std::string& out, std::size_t bufferSize = kIniValueBufferSize) = 0;
};

class ISettingsWriter : public virtual ISettingsSection
{
public:
    [[nodiscard]] virtual bool WriteUInt64(std::string_view key, std::uint64_t value) = 0;
    [[nodiscard]] virtual bool WriteInt(std::string_view key, int value) = 0;
    /** Line breaks in value are written as spaces. False when the file cannot be written. */
    [[nodiscard]] virtual bool WriteString(std::string_view key, std::string_view value) = 0;
    /** Each byte as two upper-case hex digits. */
    [[nodiscard]] virtual bool WriteBinary(std::string_view key, const std::uint8_t* bytes, std::size_t count) = 0;
    [[nodiscard]] virtual bool WriteSectionInt(std::string_view section, std::string_view key, int value) = 0;
    [[nodiscard]] virtual bool WriteSectionString(std::string_view section, std::string_view key,
                                                  std::string_view value) = 0;
    /** Several keys of one section in one rewrite of the file: all of them are written, or none. */
    [[nodiscard]] virtual bool WriteSectionStrings(std::string_view section,
                                                   const std::vector<std::pair<std::string, std::string>>& values) = 0;
};

class CIniSettingsStore final : public ISettingsFile, public ISettingsReader, public ISettingsWriter
{
public:
    /**
     * Binds the store to filePath; when the file is missing it is created with its folders, holding only the
     * UTF-16LE mark FF FE, mode 0600 (a failure here is not reported: the later calls report their own).
     * Section "Default".
     */
    explicit CIniSettingsStore(std::string filePath);

    // ISettingsFile
    const std::string& GetFilePath() const override { return m_filePath; }
    std::string CopyFilePath() const override { return m_filePath; }
    bool EnumSectionNames(const std::function<bool(const std::string& name)>& callback) const override;

    // ISettingsSection
    bool SetSection(std::string_view section) override;
    CIniSettingsStore* GetStore() override { return this; }
    std::string CopySection() const override { return m_section; }

    // ISettingsReader
    bool ReadUInt64(std::string_view key, std::uint64_t defaultValue, std::uint64_t& out) override;
    bool ReadInt(std::string_view key, int defaultValue, int& out) override;
    bool ReadString(std::string_view key, std::string_view defaultValue, std::string& out,
                    std::size_t bufferSize = kIniValueBufferSize) override;
    bool ReadBinary(std::string_view key, std::uint8_t* buffer, std::size_t size, std::size_t& count) override;
    bool ReadSectionInt(std::string_view section, std::string_view key, int defaultValue, int& out) override;
    bool ReadSectionString(std::string_view section, std::string_view key, std::string_view defaultValue,
                           std::string& out, std::size_t bufferSize = kIniValueBufferSize) override;

    // ISettingsWriter
    [[nodiscard]] bool WriteUInt64(std::string_view key, std::uint64_t value) override;
    [[nodiscard]] bool WriteInt(std::string_view key, int value) override;
    [[nodiscard]] bool WriteString(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool WriteBinary(std::string_view key, const std::uint8_t* bytes, std::size_t count) override;
    [[nodiscard]] bool WriteSectionInt(std::string_view section, std::string_view key, int value) override;
    [[nodiscard]] bool WriteSectionString(std::string_view section, std::string_view key,
                                          std::string_view value) override;
    [[nodiscard]] bool WriteSectionStrings(std::string_view section,
                                           const std::vector<std::pair<std::string, std::string>>& values) override;

    /** The reason of the last failed write (empty after a success). */
    const std::string& LastErrorText() const { return m_lastError; }

private:
    std::string m_filePath;
    std::string m_section = "Default";
    std::string m_lastError;
};
