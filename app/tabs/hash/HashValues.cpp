// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/hash/HashValues.h"

#include "app/tabs/shared/TabHelpers.h"
#include "framework/TextUtils.h"
#include "hashing/BinXmlNamesHash.h"
#include "hashing/CrcEngine.h"
#include "hashing/backends/RhashBackend.h"
#include "hashing/backends/XxhashBackend.h"
#include "platform/sys/TextCodec.h"

#include <cstring>

namespace {

// The engines of the CRC, xxHash, BinXml and LibRHash rows report a failed read without a text.
constexpr char kReadFailedText[] = "Error reading data";

// Guarantees a non-empty error beside the empty value, so a caller can show a reason for each
// failure built here.
HashRowValue Failure(std::string error)
{
    if (error.empty())
        error = kReadFailedText;
    return {std::string(), std::move(error)};
}

// An empty text is the engines' sign of failure. It is tested before the prefix is added, since
// "0x" in front would make a failed value look like a result.
HashRowValue FromText(std::string text, const char* prefix, const char* errorText)
{
    if (text.empty())
        return Failure(errorText);
    return {prefix + text, std::string()};
}

// The keyed function runs only when a key is given and the row both declares and has one.
// Otherwise the plain function runs, even with a key given, and the value is unkeyed.
HashRowValue ComputeFunctionRow(const HashAlgorithmEntry& row, IDataProvider* data, uint64_t start, uint64_t size,
                                const std::vector<uint8_t>* hmacKey, const char* prefix)
{
    // Zeroed so that a function which fails without writing a message leaves an empty text, which
    // Failure replaces with its own.
    char errorText[kHashErrorTextSize] = {};
    std::string digest;
    if (hmacKey != nullptr && row.hmacSupported == 1 && row.hmacFn != nullptr)
        digest = row.hmacFn(data, start, size, hmacKey->data(), static_cast<uint32_t>(hmacKey->size()), errorText,
                            kHashErrorTextSize);
    else if (row.hashFn != nullptr)
        digest = row.hashFn(data, start, size, errorText, kHashErrorTextSize);
    else
        return Failure(FormatText("No function computes %s", row.name));
    return FromText(std::move(digest), prefix, errorText);
}

HashRowValue ComputeCrcRow(const HashAlgorithmEntry& row, IDataProvider* data, uint64_t start, uint64_t size,
                           const CCrcEngine* customCrc, CCrcCatalogCache& catalog)
{
    // Only the custom row uses the caller's engine; the others take theirs from the shared cache
    // by catalogue index. Either may be null, for a refused model or an index out of range.
    const CCrcEngine* engine = row.id == HashId_CrcCustom ? customCrc : catalog.Get(row.crcIndex);
    if (engine == nullptr || !engine->IsReady())
        return Failure(kNoCrcEngineText);
    const std::optional<uint64_t> crc = engine->ComputeDataProvider(data, start, size);
    if (!crc)
        return Failure({});
    // Rounds the width up to whole hex digits: 16 bits give 4 and 5 bits give (5 + 3) / 4 = 2. The
    // value is padded to that, so 0x1F at 16 bits reads "0x001F".
    const int digits = static_cast<int>((engine->GetModel().width + 3) / 4);
    return {FormatText("0x%0*llX", digits, static_cast<unsigned long long>(*crc)), std::string()};
}

HashRowValue ComputeXxHashRow(const HashAlgorithmEntry& row, IDataProvider* data, uint64_t start, uint64_t size)
{
    // A computation without a value leaves the switch for the common read error at the end; an id
    // not handled here gets its own text instead.
    switch (row.id) {
    case HashId_xxHash32:
        if (const std::optional<uint32_t> v = ComputeHash_xxHash32(data, start, size))
            return {FormatText("0x%08X", *v), std::string()};
        break;
    case HashId_xxHash64:
    case HashId_xxHash3_64: {
        const std::optional<uint64_t> v = row.id == HashId_xxHash64 ? ComputeHash_xxHash64(data, start, size)
                                                                    : ComputeHash_xxHash3_64(data, start, size);
        if (v)
            return {FormatText("0x%016llX", static_cast<unsigned long long>(*v)), std::string()};
    } break;
    case HashId_xxHash3_128:
        // The high half comes first, and each half is padded to 16 digits. Without the padding,
        // zeros at the front of the low half would be lost from the middle of the number.
        if (const std::optional<XxHashResult> v = ComputeHash_xxHash3_128(data, start, size))
            return {FormatText("0x%016llX%016llX", static_cast<unsigned long long>(v->high),
                               static_cast<unsigned long long>(v->low)),
                    std::string()};
        break;
    default:
        return Failure(FormatText("No function computes %s", row.name));
    }
    return Failure({});
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

bool HasHexPrefix(std::string_view text)
{
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

std::string_view WithoutLeadingZeros(std::string_view text)
{
    // A text of zeros only becomes empty, so "0" and "0000" compare equal.
    const size_t first = text.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

/** Reads an unsigned number in base 10 or 16 at pos; false without a digit or when it does not fit 64 bits. */
bool ReadNumber(std::string_view text, size_t& pos, int base, uint64_t& value)
{
    value = 0;
    const size_t begin = pos;
    for (; pos < text.size(); ++pos) {
        const int digit =
            base == 16 ? HexDigitValue(text[pos]) : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);
        // Stops at the first character that is no digit and leaves pos on it, so the caller can go
        // on from there.
        if (digit < 0)
            break;
        // Tested before the multiplication, which would wrap. In base 10, 1844674407370955161 may
        // still take a 5, giving UINT64_MAX, but a 6 is refused because (UINT64_MAX - 6) / 10 is
        // one less than the value.
        if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return pos > begin;
}

void SkipBlanks(std::string_view text, size_t& pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
}

/** One field of the name suffix: optional blanks, the literal prefix (",", "0x" ...) and the number. */
bool ReadSuffixField(std::string_view text, size_t& pos, std::string_view literal, int base, uint64_t& value)
{
    // The literal must stand exactly at pos; blanks are skipped after it, not before. "(16,
    // 0x8005" is read, while "(16 ,0x8005" fails at the comma. pos moves only over characters
    // already seen, so it cannot pass the end of text, where compare would throw.
    if (text.compare(pos, literal.size(), literal) != 0)
        return false;
    pos += literal.size();
    SkipBlanks(text, pos);
    if (base == 16) {
        // A base 16 field needs its "0x"; bare hex digits are refused.
        if (!HasHexPrefix(text.substr(pos)))
            return false;
        pos += 2;
    }
    return ReadNumber(text, pos, base, value);
}

void SetCrcCustomName(CrcParameters& d)
{
    // The whole array is cleared first so that nothing of an older name remains; the copy includes
    // the terminating zero.
    std::memset(d.name, 0, sizeof(d.name));
    std::memcpy(d.name, kCrcCustomName, sizeof(kCrcCustomName));
}

} // namespace

CCrcCatalogCache::CCrcCatalogCache() = default;
CCrcCatalogCache::~CCrcCatalogCache() = default;

// Engines are built on first use and kept. The lock covers the building too, so two threads cannot
// build the same one. The pointer belongs to the cache and must not be used after it is gone.
const CCrcEngine* CCrcCatalogCache::Get(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= CrcCatalogueCount)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    std::unique_ptr<CCrcEngine>& slot = m_slots[index];
    if (!slot) {
        auto engine = std::make_unique<CCrcEngine>();
        // The slot stays empty after a failure, so the next call tries again.
        if (!engine->InitFromCatalogue(static_cast<uint32_t>(index)))
            return nullptr;
        slot = std::move(engine);
    }
    return slot.get();
}

HashRowValue ComputeHashRowValue(const HashAlgorithmEntry& row, IDataProvider* data, uint64_t start, uint64_t size,
                                 const std::vector<uint8_t>* hmacKey, const CCrcEngine* customCrc,
                                 CCrcCatalogCache& catalog)
{
    // Only HashKind_Function passes the key on; for the other kinds it is ignored. A kind or row
    // without a function falls out of the switch to the error at the end.
    switch (row.kind) {
    case HashKind_Function:
        return ComputeFunctionRow(row, data, start, size, hmacKey, "");
    case HashKind_Checksum:
    case HashKind_Sum:
        // These rows have no keyed form.
        return ComputeFunctionRow(row, data, start, size, nullptr, "0x");
    case HashKind_Crc:
        return ComputeCrcRow(row, data, start, size, customCrc, catalog);
    case HashKind_BinXml:
        if (const std::optional<uint16_t> v = ComputeHash_MS_BinXml_Names_Hash(data, start, size))
            return {FormatText("0x%04X", *v), std::string()};
        return Failure({});
    case HashKind_XxHash:
        return ComputeXxHashRow(row, data, start, size);
    case HashKind_Extra:
        // Extra rows give no error text of their own, so an empty result is reported as the
        // general read error.
        if (const StreamHashRowFn fn = FindStreamHashRow(row.id))
            return FromText(fn(data, start, size), "", "");
        break;
    }
    return Failure(FormatText("No function computes %s", row.name));
}

bool HashValueMatches(const HashAlgorithmEntry& row, std::string_view typed, std::string_view value)
{
    // An empty value stands for a failed computation and must not match, not even an empty typed
    // text.
    if (typed.empty() || value.empty())
        return false;
    if (EqualNoCase(typed, value))
        return true;
    switch (row.kind) {
    case HashKind_Checksum:
    case HashKind_Crc:
    case HashKind_Sum:
    case HashKind_BinXml:
    case HashKind_XxHash:
        break;
    // For the other kinds the value is a digest whose leading zeros count, so only the full text
    // matches.
    default:
        return false;
    }
    if (!HasHexPrefix(value))
        return false;
    const std::string_view digits = value.substr(2);
    if (EqualNoCase(typed, digits))
        return true;
    const std::string_view typedDigits = HasHexPrefix(typed) ? typed.substr(2) : typed;
    // "0x" alone is no number; a typed run of zeros still matches a zero value.
    if (typedDigits.empty())
        return false;
    // Both sides are compared as numbers: for the value "0x00FF", the typed texts "ff", "0xFF" and
    // "000ff" all match.
    return EqualNoCase(WithoutLeadingZeros(typedDigits), WithoutLeadingZeros(digits));
}

// Returns the error text, empty on success. The key is cleared first, so bytes from an earlier
// call cannot remain after an error.
std::string HashKeyTextToBytes(int form, const std::string& text, std::vector<uint8_t>& key)
{
    key.clear();
    if (form != HashKeyForm_Hex) {
        key = TypedTextToBytes(form, text);
        return {};
    }
    // Counts UTF-16 units rather than UTF-8 bytes, so a character of two bytes counts once. "abc"
    // is refused here for its length of 3, before its content is looked at.
    if (tessarin::sys::Utf8ToUtf16(text).size() % 2 != 0)
        return "Invalid hex buffer: it's size is not a multiple of 2 !";
    key = HexTextToBytes(text);
    if (key.empty())
        return "Invalid hex buffer content !";
    return {};
}

std::optional<uint64_t> ParseCrcCustomNumber(std::string_view text)
{
    std::string field(Utf8Prefix(text, 127));
    TrimBlanks(field);
    size_t pos = 0;
    int base = 10;
    // The prefix alone selects the base: "0x10" gives 16 and "10" gives 10. Reading stops at the
    // first character that is no digit of the base, so "12ab" gives 12; no digit at all, or more
    // than 64 bits, gives no value.
    if (HasHexPrefix(field)) {
        pos = 2;
        base = 16;
    }
    uint64_t value = 0;
    if (!ReadNumber(field, pos, base, value))
        return std::nullopt;
    return value;
}

// The fields stand in the order ParseCrcCustomName reads them, so both must change together. Width
// 16, poly 0x8005, both reflections on and the rest zero give " (16,0x8005,0x0,1,1,0x0)".
void AppendCrcCustomSuffix(const CrcParameters& d, std::string& text)
{
    text += FormatText(" (%u,0x%llX,0x%llX,%s,%s,0x%llX)", d.width, static_cast<unsigned long long>(d.poly),
                       static_cast<unsigned long long>(d.init), d.refin ? "1" : "0", d.refout ? "1" : "0",
                       static_cast<unsigned long long>(d.xorout));
}

std::string CrcCustomRowName(const CrcParameters& d)
{
    std::string name = kCrcCustomName;
    AppendCrcCustomSuffix(d, name);
    return name;
}

// out is written only after all fields were read, so on false it keeps what the caller had in it.
bool ParseCrcCustomName(std::string_view name, CrcParameters& out)
{
    const size_t prefix = sizeof(kCrcCustomName) - 1;
    if (name.size() < prefix || !EqualNoCase(name.substr(0, prefix), kCrcCustomName))
        return false;
    size_t pos = prefix;
    SkipBlanks(name, pos);
    uint64_t width = 0, poly = 0, init = 0, refin = 0, refout = 0, xorout = 0;
    // The fields must be read in this order, because each call moves pos to where the next one
    // starts. Reading ends with the last digit of xorout, and what follows is not looked at.
    if (!ReadSuffixField(name, pos, "(", 10, width) || !ReadSuffixField(name, pos, ",", 16, poly) ||
        !ReadSuffixField(name, pos, ",", 16, init) || !ReadSuffixField(name, pos, ",", 10, refin) ||
        !ReadSuffixField(name, pos, ",", 10, refout) || !ReadSuffixField(name, pos, ",", 16, xorout))
        return false;
    // Guards the narrowing below: a width of 4294967312 would otherwise become 16. Whether the
    // width suits an engine is decided when one is initialised.
    if (width > UINT32_MAX)
        return false;
    out = CrcParameters{};
    SetCrcCustomName(out);
    out.width = static_cast<uint32_t>(width);
    out.poly = poly;
    out.init = init;
    // Any number but zero counts as true, so a 2 is written back as "1" by AppendCrcCustomSuffix.
    out.refin = refin != 0;
    out.refout = refout != 0;
    out.xorout = xorout;
    return true;
}
