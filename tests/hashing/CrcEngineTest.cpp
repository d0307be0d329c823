// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashing/CrcEngine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/CFileDataProvider.h"
#include "hashing/CrcCatalogue.h"
#include "tests/hashing/CrcTestProviders.h"
#include "tests/support/TempDir.h"

using tessarin::test::Bytes;
using tessarin::test::CFileLikeProvider;
using tessarin::test::COpenBuffer;
using tessarin::test::Pattern;

namespace {

// An obviously correct CRC: one bit at a time, straight from the parametrised model's definition.
uint64_t ReferenceCrc(uint32_t width, uint64_t poly, uint64_t init, bool refin, bool refout, uint64_t xorout,
                      const std::vector<uint8_t>& data)
{
    // For width 3, top is 0x4 and mask is 0x7. Width 64 needs its own branch for the mask because
    // shifting a 64-bit value by 64 is undefined.
    const uint64_t top = uint64_t{1} << (width - 1);
    const uint64_t mask = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
    uint64_t reg = init;
    for (const uint8_t byte : data) {
        for (int i = 0; i < 8; ++i) {
            // Reflected input is handled by taking the byte's bits lowest first; the register
            // itself shifts left for both settings.
            const bool inBit = refin ? (byte >> i) & 1 : (byte >> (7 - i)) & 1;
            // The bit about to leave the register is combined with the input bit before the shift.
            // Feeding input at the top end means no zero bits have to be appended to the message,
            // and widths below 8 need no special case.
            const bool feedback = ((reg & top) != 0) != inBit;
            reg = (reg << 1) & mask;
            if (feedback)
                reg ^= poly;
        }
    }
    // Because the register is kept highest bit first throughout, output reflection is one reversal
    // of all `width` bits, whatever refin was: 110 in a 3-bit model becomes 011. It must come
    // before the final XOR, as xorout applies to the reflected value.
    if (refout) {
        uint64_t reversed = 0;
        for (uint32_t i = 0; i < width; ++i)
            reversed |= ((reg >> i) & 1) << (width - 1 - i);
        reg = reversed;
    }
    return reg ^ xorout;
}

CrcParameters Model(uint32_t width, uint64_t poly, uint64_t init, bool refin, bool refout, uint64_t xorout)
{
    // Value-initialised, so the unused tail of the name and any member not assigned below are
    // zero.
    CrcParameters model{};
    std::strcpy(model.name, "CRC Custom");
    model.width = width;
    model.poly = poly;
    model.init = init;
    model.refin = refin;
    model.refout = refout;
    model.xorout = xorout;
    return model;
}

// GoogleTest test names may hold only letters, digits and underscores, so "CRC-3/GSM" becomes
// "CRC_3_GSM". Different texts can end up equal; callers need something else to keep names unique.
std::string TestName(const char* text)
{
    std::string name;
    // The cast matters: isalnum is undefined for negative values, which a plain char can have.
    for (const char* p = text; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// ---------------------------------------------------------------------------------------------------------------
// The published catalogue of parametrised CRC algorithms: every model with its check value (CRC of "123456789").

struct PublishedModel
{
    // Equals the row's index in kPublished; the catalogue test relies on that order.
    uint32_t id;
    const char* name;
    uint32_t width;
    uint64_t poly;
    uint64_t init;
    // Flags are written as 0 or 1 in the table and compared with the catalogue's values through !=
    // 0.
    int refin;
    int refout;
    uint64_t xorout;
    uint64_t check;
};

// Polynomials are written highest bit first without the leading term, for reflected models too:
// row 99 has 0x04C11DB7, not 0xEDB88320. The init values follow the same unreflected order, since
// ReferenceCrc loads them straight into its left-shifting register.
const PublishedModel kPublished[] = {
    {0, "CRC-3/GSM", 3, 0x3, 0x0, 0, 0, 0x7, 0x4},
    {1, "CRC-3/ROHC", 3, 0x3, 0x7, 1, 1, 0x0, 0x6},
    {2, "CRC-4/G-704 (CRC-4/ITU)", 4, 0x3, 0x0, 1, 1, 0x0, 0x7},
    {3, "CRC-4/INTERLAKEN", 4, 0x3, 0xF, 0, 0, 0xF, 0xB},
    {4, "CRC-5/EPC-C1G2", 5, 0x09, 0x09, 0, 0, 0x00, 0x00},
    {5, "CRC-5/G-704 (CRC-5/ITU)", 5, 0x15, 0x00, 1, 1, 0x00, 0x07},
    {6, "CRC-USB", 5, 0x05, 0x1F, 1, 1, 0x1F, 0x19},
    {7, "CRC-6/CDMA2000-A", 6, 0x27, 0x3F, 0, 0, 0x00, 0x0D},
    {8, "CRC-6/CDMA2000-B", 6, 0x07, 0x3F, 0, 0, 0x00, 0x3B},
    {9, "CRC-6/DARC", 6, 0x19, 0x00, 1, 1, 0x00, 0x26},
    {10, "CRC-6/G-704 (CRC-6/ITU)", 6, 0x03, 0x00, 1, 1, 0x00, 0x06},
    {11, "CRC-6/GSM", 6, 0x2F, 0x00, 0, 0, 0x3F, 0x13},
    {12, "CRC-7/MMC", 7, 0x09, 0x00, 0, 0, 0x00, 0x75},
    {13, "CRC-7/ROHC", 7, 0x4F, 0x7F, 1, 1, 0x00, 0x53},
    {14, "CRC-7/UMTS", 7, 0x45, 0x00, 0, 0, 0x00, 0x61},
    {15, "CRC-8/AUTOSAR", 8, 0x2F, 0xFF, 0, 0, 0xFF, 0xDF},
    {16, "CRC-8/BLUETOOTH", 8, 0xA7, 0x00, 1, 1, 0x00, 0x26},
    {17, "CRC-8/CDMA2000", 8, 0x9B, 0xFF, 0, 0, 0x00, 0xDA},
    {18, "CRC-8/DARC", 8, 0x39, 0x00, 1, 1, 0x00, 0x15},
    {19, "CRC-8/DVB-S2", 8, 0xD5, 0x00, 0, 0, 0x00, 0xBC},
    {20, "CRC-8/GSM-A", 8, 0x1D, 0x00, 0, 0, 0x00, 0x37},
    {21, "CRC-8/GSM-B", 8, 0x49, 0x00, 0, 0, 0xFF, 0x94},
    {22, "CRC-8/HITAG", 8, 0x1D, 0xFF, 0, 0, 0x00, 0xB4},
    {23, "CRC-8/I-432-1 (CRC-8/ITU)", 8, 0x07, 0x00, 0, 0, 0x55, 0xA1},
    {24, "CRC-8/I-CODE", 8, 0x1D, 0xFD, 0, 0, 0x00, 0x7E},
    {25, "CRC-8/LTE", 8, 0x9B, 0x00, 0, 0, 0x00, 0xEA},
    {26, "CRC-8/MAXIM-DOW (CRC-8/MAXIM, DOW-CRC)", 8, 0x31, 0x00, 1, 1, 0x00, 0xA1},
    {27, "CRC-8/MIFARE-MAD", 8, 0x1D, 0xC7, 0, 0, 0x00, 0x99},
    {28, "CRC-8/NRSC-5", 8, 0x31, 0xFF, 0, 0, 0x00, 0xF7},
    {29, "CRC-8/OPENSAFETY", 8, 0x2F, 0x00, 0, 0, 0x00, 0x3E},
    {30, "CRC-8/ROHC", 8, 0x07, 0xFF, 1, 1, 0x00, 0xD0},
    {31, "CRC-8/SAE-J1850", 8, 0x1D, 0xFF, 0, 0, 0xFF, 0x4B},
    {32, "CRC-8/SMBUS", 8, 0x07, 0x00, 0, 0, 0x00, 0xF4},
    {33, "CRC-8/TECH-3250", 8, 0x1D, 0xFF, 1, 1, 0x00, 0x97},
    {34, "CRC-8/WCDMA", 8, 0x9B, 0x00, 1, 1, 0x00, 0x25},
    {35, "CRC-10/ATM", 10, 0x233, 0x000, 0, 0, 0x000, 0x199},
    {36, "CRC-10/CDMA2000", 10, 0x3D9, 0x3FF, 0, 0, 0x000, 0x233},
    {37, "CRC-10/GSM", 10, 0x175, 0x000, 0, 0, 0x3FF, 0x12A},
    {38, "CRC-11/FLEXRAY (CRC-11)", 11, 0x385, 0x01A, 0, 0, 0x000, 0x5A3},
    {39, "CRC-11/UMTS", 11, 0x307, 0x000, 0, 0, 0x000, 0x061},
    {40, "CRC-12/CDMA2000", 12, 0xF13, 0xFFF, 0, 0, 0x000, 0xD4D},
    {41, "CRC-12/DECT (X-CRC-12)", 12, 0x80F, 0x000, 0, 0, 0x000, 0xF5B},
    {42, "CRC-12/GSM", 12, 0xD31, 0x000, 0, 0, 0xFFF, 0xB34},
    {43, "CRC-12/UMTS (CRC-12/3GPP)", 12, 0x80F, 0x000, 0, 1, 0x000, 0xDAF},
    {44, "CRC-13/BBC", 13, 0x1CF5, 0x0000, 0, 0, 0x0000, 0x04FA},
    {45, "CRC-14/DARC", 14, 0x0805, 0x0000, 1, 1, 0x0000, 0x082D},
    {46, "CRC-14/GSM", 14, 0x202D, 0x0000, 0, 0, 0x3FFF, 0x30AE},
    {47, "CRC-15/CAN", 15, 0x4599, 0x0000, 0, 0, 0x0000, 0x059E},
    {48, "CRC-15/MPT1327", 15, 0x6815, 0x0000, 0, 0, 0x0001, 0x2566},
    {49, "CRC-16/ARC (ARC, CRC-16, CRC-16/LHA, CRC-IBM)", 16, 0x8005, 0x0000, 1, 1, 0x0000, 0xBB3D},
    {50, "CRC-16/CDMA2000", 16, 0xC867, 0xFFFF, 0, 0, 0x0000, 0x4C06},
    {51, "CRC-16/CMS", 16, 0x8005, 0xFFFF, 0, 0, 0x0000, 0xAEE7},
    {52, "CRC-16/DDS-110", 16, 0x8005, 0x800D, 0, 0, 0x0000, 0x9ECF},
    {53, "CRC-16/DECT-R (R-CRC-16)", 16, 0x0589, 0x0000, 0, 0, 0x0001, 0x007E},
    {54, "CRC-16/DECT-X (X-CRC-16)", 16, 0x0589, 0x0000, 0, 0, 0x0000, 0x007F},
    {55, "CRC-16/DNP", 16, 0x3D65, 0x0000, 1, 1, 0xFFFF, 0xEA82},
    {56, "CRC-16/EN-13757", 16, 0x3D65, 0x0000, 0, 0, 0xFFFF, 0xC2B7},
    {57, "CRC-16/GENIBUS (CRC-16/DARC, CRC-16/EPC, CRC-16/EPC-C1G2, CRC-16/I-CODE)", 16, 0x1021, 0xFFFF, 0, 0, 0xFFFF,
     0xD64E},
    {58, "CRC-16/GSM", 16, 0x1021, 0x0000, 0, 0, 0xFFFF, 0xCE3C},
    {59, "CRC-16/IBM-3740 (CRC-16/AUTOSAR, CRC-16/CCITT-FALSE)", 16, 0x1021, 0xFFFF, 0, 0, 0x0000, 0x29B1},
    {60, "CRC-16/IBM-SDLC (RC-16/ISO-HDLC, CRC-16/ISO-IEC-14443-3-B, CRC-16/X-25, CRC-B, X-25)", 16, 0x1021, 0xFFFF, 1,
     1, 0xFFFF, 0x906E},
    {61, "CRC-16/ISO-IEC-14443-3-A (CRC-A)", 16, 0x1021, 0xC6C6, 1, 1, 0x0000, 0xBF05},
    {62, "CRC-16/KERMIT (CRC-16/BLUETOOTH, CRC-16/CCITT, CRC-16/CCITT-TRUE, CRC-16/V-41-LSB, CRC-CCITT, KERMIT)", 16,
     0x1021, 0x0000, 1, 1, 0x0000, 0x2189},
    {63, "CRC-16/LJ1200", 16, 0x6F63, 0x0000, 0, 0, 0x0000, 0xBDF4},
    {64, "CRC-16/M17", 16, 0x5935, 0xFFFF, 0, 0, 0x0000, 0x772B},
    {65, "CRC-16/MAXIM-DOW (CRC-16/MAXIM)", 16, 0x8005, 0x0000, 1, 1, 0xFFFF, 0x44C2},
    {66, "CRC-16/MCRF4XX", 16, 0x1021, 0xFFFF, 1, 1, 0x0000, 0x6F91},
    {67, "CRC-16/MODBUS", 16, 0x8005, 0xFFFF, 1, 1, 0x0000, 0x4B37},
    {68, "CRC-16/NRSC-5", 16, 0x080B, 0xFFFF, 1, 1, 0x0000, 0xA066},
    {69, "CRC-16/OPENSAFETY-A", 16, 0x5935, 0x0000, 0, 0, 0x0000, 0x5D38},
    {70, "CRC-16/OPENSAFETY-B", 16, 0x755B, 0x0000, 0, 0, 0x0000, 0x20FE},
    {71, "CRC-16/PROFIBUS (CRC-16/IEC-61158-2)", 16, 0x1DCF, 0xFFFF, 0, 0, 0xFFFF, 0xA819},
    {72, "CRC-16/RIELLO", 16, 0x1021, 0xB2AA, 1, 1, 0x0000, 0x63D0},
    {73, "CRC-16/SPI-FUJITSU (CRC-16/AUG-CCITT)", 16, 0x1021, 0x1D0F, 0, 0, 0x0000, 0xE5CC},
    {74, "CRC-16/T10-DIF", 16, 0x8BB7, 0x0000, 0, 0, 0x0000, 0xD0DB},
    {75, "CRC-16/TELEDISK", 16, 0xA097, 0x0000, 0, 0, 0x0000, 0x0FB3},
    {76, "CRC-16/TMS37157", 16, 0x1021, 0x89EC, 1, 1, 0x0000, 0x26B1},
    {77, "CRC-16/UMTS (CRC-16/BUYPASS, CRC-16/VERIFONE)", 16, 0x8005, 0x0000, 0, 0, 0x0000, 0xFEE8},
    {78, "CRC-16/USB", 16, 0x8005, 0xFFFF, 1, 1, 0xFFFF, 0xB4C8},
    {79, "CRC-16/XMODEM (CRC-16/ACORN, CRC-16/LTE, CRC-16/V-41-MSB, XMODEM, ZMODEM)", 16, 0x1021, 0x0000, 0, 0, 0x0000,
     0x31C3},
    {80, "CRC-17/CAN-FD", 17, 0x1685B, 0x00000, 0, 0, 0x00000, 0x04F03},
    {81, "CRC-21/CAN-FD", 21, 0x102899, 0x000000, 0, 0, 0x000000, 0x0ED841},
    {82, "CRC-24/BLE", 24, 0x00065B, 0x555555, 1, 1, 0x000000, 0xC25A56},
    {83, "CRC-24/FLEXRAY-A", 24, 0x5D6DCB, 0xFEDCBA, 0, 0, 0x000000, 0x7979BD},
    {84, "CRC-24/FLEXRAY-B", 24, 0x5D6DCB, 0xABCDEF, 0, 0, 0x000000, 0x1F23B8},
    {85, "CRC-24/INTERLAKEN", 24, 0x328B63, 0xFFFFFF, 0, 0, 0xFFFFFF, 0xB4F3E6},
    {86, "CRC-24/LTE-A", 24, 0x864CFB, 0x000000, 0, 0, 0x000000, 0xCDE703},
    {87, "CRC-24/LTE-B", 24, 0x800063, 0x000000, 0, 0, 0x000000, 0x23EF52},
    {88, "CRC-24/OPENPGP", 24, 0x864CFB, 0xB704CE, 0, 0, 0x000000, 0x21CF02},
    {89, "CRC-24/OS-9", 24, 0x800063, 0xFFFFFF, 0, 0, 0xFFFFFF, 0x200FA5},
    {90, "CRC-30/CDMA", 30, 0x2030B9C7, 0x3FFFFFFF, 0, 0, 0x3FFFFFFF, 0x04C34ABF},
    {91, "CRC-31/PHILIPS", 31, 0x04C11DB7, 0x7FFFFFFF, 0, 0, 0x7FFFFFFF, 0x0CE9E46C},
    {92, "CRC-32/AIXM (CRC-32Q)", 32, 0x814141AB, 0x00000000, 0, 0, 0x00000000, 0x3010BF7F},
    {93, "CRC-32/AUTOSAR", 32, 0xF4ACFB13, 0xFFFFFFFF, 1, 1, 0xFFFFFFFF, 0x1697D06A},
    {94, "CRC-32/BASE91-D (CRC-32D)", 32, 0xA833982B, 0xFFFFFFFF, 1, 1, 0xFFFFFFFF, 0x87315576},
    {95, "CRC-32/BZIP2 (CRC-32/AAL5, CRC-32/DECT-B, B-CRC-32)", 32, 0x04C11DB7, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF,
     0xFC891918},
    {96, "CRC-32/CD-ROM-EDC", 32, 0x8001801B, 0x00000000, 1, 1, 0x00000000, 0x6EC2EDC4},
    {97, "CRC-32/CKSUM (CKSUM, CRC-32/POSIX)", 32, 0x04C11DB7, 0x00000000, 0, 0, 0xFFFFFFFF, 0x765E7680},
    {98, "CRC-32/ISCSI (CRC-32C, CRC-32/BASE91-C, CRC-32/CASTAGNOLI, CRC-32/INTERLAKEN)", 32, 0x1EDC6F41, 0xFFFFFFFF, 1,
     1, 0xFFFFFFFF, 0xE3069283},
    {99, "CRC-32/ISO-HDLC (CRC-32, CRC-32/ADCCP, CRC-32/V-42, CRC-32/XZ, PKZIP)", 32, 0x04C11DB7, 0xFFFFFFFF, 1, 1,
     0xFFFFFFFF, 0xCBF43926},
    {100, "CRC-32/JAMCRC", 32, 0x04C11DB7, 0xFFFFFFFF, 1, 1, 0x00000000, 0x340BC6D9},
    {101, "CRC-32/MEF", 32, 0x741B8CD7, 0xFFFFFFFF, 1, 1, 0x00000000, 0xD2C22F51},
    {102, "CRC-32/MPEG_2", 32, 0x04C11DB7, 0xFFFFFFFF, 0, 0, 0x00000000, 0x0376E6E7},
    {103, "CRC-32/XFER", 32, 0x000000AF, 0x00000000, 0, 0, 0x00000000, 0xBD0BE338},
    {104, "CRC-40/GSM", 40, 0x0004820009, 0x0000000000, 0, 0, 0xFFFFFFFFFF, 0xD4164FC646},
    {105, "CRC-64/ECMA-182", 64, 0x42F0E1EBA9EA3693, 0x0000000000000000, 0, 0, 0x0000000000000000, 0x6C40DF5F0B497347},
    {106, "CRC-64/GO-ISO", 64, 0x000000000000001B, 0xFFFFFFFFFFFFFFFF, 1, 1, 0xFFFFFFFFFFFFFFFF, 0xB90956C775A41001},
    {107, "CRC-64/MS", 64, 0x259C84CBA6426349, 0xFFFFFFFFFFFFFFFF, 1, 1, 0x0000000000000000, 0x75D4B74F024ECEEA},
    {108, "CRC-64/REDIS", 64, 0xAD93D23594C935A9, 0x0000000000000000, 1, 1, 0x0000000000000000, 0xE9C6D914C4B8D9CA},
    {109, "CRC-64/WE", 64, 0x42F0E1EBA9EA3693, 0xFFFFFFFFFFFFFFFF, 0, 0, 0xFFFFFFFFFFFFFFFF, 0x62EC59E3F1A4F00A},
    {110, "CRC-64/XZ (CRC-64/GO-ECMA)", 64, 0x42F0E1EBA9EA3693, 0xFFFFFFFFFFFFFFFF, 1, 1, 0xFFFFFFFFFFFFFFFF,
     0x995DC9BBDF1939FA},
};

void PrintTo(const PublishedModel& m, std::ostream* os)
{
    *os << m.id << " " << m.name;
}

class CatalogueModel : public ::testing::TestWithParam<PublishedModel>
{};

// Walks both tables by index, so the order of the catalogue is checked along with its content: an
// entry's id must be its position.
TEST(CrcCatalogue, HoldsEveryPublishedModelInOrder)
{
    // Fatal, because the loop indexes both tables with the same counter and would run off the end
    // of a shorter kPublished.
    ASSERT_EQ(std::size(kPublished), CrcCatalogueCount);
    for (size_t i = 0; i < CrcCatalogueCount; ++i) {
        const PublishedModel& m = kPublished[i];
        const CrcCatalogueEntry& entry = CrcCatalogue[i];
        // Adds the model's name to every failure reported in this pass of the loop; the index
        // alone would be hard to place.
        SCOPED_TRACE(m.name);
        EXPECT_EQ(entry.id, i);
        EXPECT_STREQ(entry.parameters.name, m.name);
        EXPECT_EQ(entry.parameters.width, m.width);
        EXPECT_EQ(entry.parameters.poly, m.poly);
        EXPECT_EQ(entry.parameters.init, m.init);
        EXPECT_EQ(entry.parameters.refin, m.refin != 0);
        EXPECT_EQ(entry.parameters.refout, m.refout != 0);
        EXPECT_EQ(entry.parameters.xorout, m.xorout);
        EXPECT_EQ(entry.check, m.check);
        // The bit-by-bit reference agrees with the published check values, so it can judge the engine.
        EXPECT_EQ(ReferenceCrc(m.width, m.poly, m.init, m.refin, m.refout, m.xorout, Bytes("123456789")), m.check);
    }
}

// Each model is tried in three ways: the published check value in one call, the same digits as a
// window inside other data, and pseudo-random data judged by ReferenceCrc. The last catches errors
// that nine digits cannot show, since they never fill a 16-byte slice.
TEST_P(CatalogueModel, CheckValueThroughBufferAndWindowsAndReferenceOnRandomData)
{
    const PublishedModel& m = GetParam();
    CCrcEngine engine;
    ASSERT_TRUE(engine.InitFromCatalogue(m.id));
    const std::vector<uint8_t> digits = Bytes("123456789");
    EXPECT_EQ(engine.ComputeBuffer(digits.data(), digits.size()), m.check);

    // A short window inside a larger block, read at once.
    const std::vector<uint8_t> framed = Bytes("ab123456789cd");
    // Position 5 lies inside the window but is not its start, so an engine that reads from the
    // current position, or leaves it moved, is caught.
    COpenBuffer buffer(framed, 5);
    // Offset 2 and length 9 cut exactly "123456789" out of "ab123456789cd".
    EXPECT_EQ(engine.ComputeDataProvider(&buffer, 2, 9), m.check);
    EXPECT_EQ(buffer.GetPosition(), 5u);

    // The same window streamed through reads that deliver one byte, then four bytes, at a time.
    for (const uint64_t step : {1u, 4u}) {
        CFileLikeProvider streamed(framed, step);
        EXPECT_EQ(engine.ComputeDataProvider(&streamed, 2, 9), m.check) << "step " << step;
        // A lower bound which shows that the data really came in pieces: 9 reads for step 1, and 9
        // / 4 = 2 by integer division for step 4.
        EXPECT_GE(streamed.Reads(), 9 / static_cast<int>(step));
        EXPECT_EQ(streamed.GetPosition(), 0u);
    }

    // Random data of lengths around the 16-byte slices.
    std::mt19937 random(m.id);
    for (const size_t length : {1u, 15u, 16u, 17u, 255u, 1000u}) {
        std::vector<uint8_t> data(length);
        for (uint8_t& byte : data)
            byte = static_cast<uint8_t>(random());
        const uint64_t expected = ReferenceCrc(m.width, m.poly, m.init, m.refin, m.refout, m.xorout, data);
        EXPECT_EQ(engine.ComputeBuffer(data.data(), data.size()), expected) << "length " << length;
        // Seven does not divide 16, so slices straddle the borders between reads.
        CFileLikeProvider streamed(data, 7);
        EXPECT_EQ(engine.ComputeDataProvider(&streamed, 0, data.size()), expected) << "length " << length;
    }
}

// The id in front keeps the names unique even where TestName maps two model names to the same
// text.
INSTANTIATE_TEST_SUITE_P(All, CatalogueModel, ::testing::ValuesIn(kPublished), [](const auto& info) {
    return "id" + std::to_string(info.param.id) + "_" + TestName(info.param.name);
});

// ---------------------------------------------------------------------------------------------------------------
// "CRC Custom": models outside the catalogue, every width class and reflection combination.

struct CustomCase
{
    const char* name;
    uint32_t width;
    uint64_t poly;
    uint64_t init;
    bool refin;
    bool refout;
    uint64_t xorout;
};

// Fills gaps the catalogue leaves. There only CRC-12/UMTS has refin and refout different, and no
// model reflects the input alone, so the RefinOnly and RefoutOnly rows are what exercises those
// mixes. Widths 1, 2, 33, 57 and 63 do not occur there either. Each value must fit in its row's
// width, or InitFromParameters refuses the model.
const CustomCase kCustom[] = {
    {"Width1Plain", 1, 0x1, 0x0, false, false, 0x0},
    {"Width1Reflected", 1, 0x1, 0x1, true, true, 0x1},
    {"Width2RefinOnly", 2, 0x3, 0x2, true, false, 0x1},
    {"Width5RefoutOnly", 5, 0x15, 0x1F, false, true, 0x0A},
    {"Width7RefinOnly", 7, 0x45, 0x12, true, false, 0x7F},
    {"Width8Msb", 8, 0x07, 0xAB, false, false, 0x33},
    {"Width12RefinOnly", 12, 0x80F, 0x123, true, false, 0xFFF},
    {"Width17Reflected", 17, 0x1685B, 0x1ABCD, true, true, 0x0F0F0},
    {"Width31RefoutOnly", 31, 0x04C11DB7, 0x12345678, false, true, 0x7FFFFFFF},
    {"Width32TabDefault", 32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
    {"Width33Msb", 33, 0x1000000AF, 0x1DEADBEEF, false, false, 0x0},
    {"Width40Msb", 40, 0x0004820009, 0x1234567890, false, false, 0xFFFFFFFFFF},
    {"Width57Reflected", 57, 0x1A2B3C4D5E6F7, 0x0123456789ABCD, true, true, 0x1FFFFFFFFFFFFFF},
    {"Width63RefinOnly", 63, 0x4000000000000003, 0x7FFFFFFFFFFFFFFF, true, false, 0x5555555555555555},
    {"Width64RefoutOnly", 64, 0x42F0E1EBA9EA3693, 0x0123456789ABCDEF, false, true, 0xFEDCBA9876543210},
    {"Width64RefinOnly", 64, 0xAD93D23594C935A9, 0xFFFFFFFFFFFFFFFF, true, false, 0x0},
};

void PrintTo(const CustomCase& c, std::ostream* os)
{
    *os << c.name;
}

class CustomModel : public ::testing::TestWithParam<CustomCase>
{};

// There are no published values for these models, so ReferenceCrc is the judge; its agreement with
// the published check values is tested in HoldsEveryPublishedModelInOrder. Buffer, memory provider
// and streamed provider must all give its result.
TEST_P(CustomModel, AgreesWithTheBitwiseReference)
{
    const CustomCase& c = GetParam();
    CCrcEngine engine;
    ASSERT_TRUE(engine.InitFromParameters(Model(c.width, c.poly, c.init, c.refin, c.refout, c.xorout)));
    // Width and the two flags together give each row of kCustom its own seed: 64 with refin only
    // gives 258, 64 with refout only gives 257.
    std::mt19937 random(c.width * 4 + c.refin * 2 + c.refout);
    // Around the 16-byte slices, the 4096-byte window the engine once special-cased, and its 1 MiB blocks.
    for (const size_t length : {0u, 1u, 7u, 15u, 16u, 17u, 31u, 33u, 100u, 4096u, 4097u, (1u << 20) + 37u}) {
        std::vector<uint8_t> data(length);
        for (uint8_t& byte : data)
            byte = static_cast<uint8_t>(random());
        const uint64_t expected = ReferenceCrc(c.width, c.poly, c.init, c.refin, c.refout, c.xorout, data);
        // At length 0 the vector's data() may be null, so the engine has to accept a null pointer
        // with no bytes and still return the model's value of no input.
        EXPECT_EQ(engine.ComputeBuffer(data.data(), data.size()), expected) << "length " << length;
        COpenBuffer buffer(data);
        EXPECT_EQ(engine.ComputeDataProvider(&buffer, 0, data.size()), expected) << "length " << length;
        // 4093 is not a multiple of 16, so reads end inside slices, and the longest input needs
        // well over 200 of them.
        CFileLikeProvider streamed(data, 4093);
        EXPECT_EQ(engine.ComputeDataProvider(&streamed, 0, data.size()), expected) << "length " << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Parameters, CustomModel, ::testing::ValuesIn(kCustom),
                         [](const auto& info) { return std::string(info.param.name); });

// 0 and 65 are the nearest values outside the permitted range; 1000 is far beyond it.
TEST(CrcCustom, RefusesWidthsOutsideOneTo64)
{
    const std::vector<uint8_t> digits = Bytes("123456789");
    for (const uint32_t width : {0u, 65u, 1000u}) {
        CCrcEngine engine;
        EXPECT_FALSE(engine.InitFromParameters(Model(width, 0x7, 0x0, false, false, 0x0))) << width;
        EXPECT_FALSE(engine.IsReady());
        // ComputeBuffer returns a plain number, so an engine without a model answers 0, which is
        // also a possible CRC. Callers have to ask IsReady; only ComputeDataProvider can report
        // the lack of a model through nullopt.
        EXPECT_EQ(engine.ComputeBuffer(digits.data(), digits.size()), 0u);
        COpenBuffer buffer(digits);
        EXPECT_EQ(engine.ComputeDataProvider(&buffer, 0, digits.size()), std::nullopt);
    }
}

// A value with bits above the width is refused, not cut down to fit. Each row breaks the rule in
// one parameter only, so every one of the three checks is needed to pass.
TEST(CrcCustom, RefusesParameterBitsAboveTheWidth)
{
    struct Case
    {
        uint32_t width;
        uint64_t poly, init, xorout;
    };
    // In a 3-bit model the legal bits are 0 to 2, mask 0x7; 0x8 is therefore the lowest bit that
    // is too high. The other rows also use the first or only bit above their width.
    const Case refused[] = {
        {3, 0x8 | 0x3, 0x0, 0x0},                  // poly bit 3 of a 3-bit model
        {16, 0x1021, 0x10000, 0x0},                // init bit 16
        {32, 0x04C11DB7, 0xFFFFFFFF, 0x1FFFFFFFF}, // xor-out bit 32
        {63, 0x8000000000000001, 0x0, 0x0},        // poly bit 63 of a 63-bit model
    };
    for (const Case& c : refused) {
        CCrcEngine engine;
        // Loads a valid model first, so that the refusal below has something to clear.
        ASSERT_TRUE(engine.InitFromCatalogue(99));
        EXPECT_FALSE(engine.InitFromParameters(Model(c.width, c.poly, c.init, true, true, c.xorout))) << c.width;
        EXPECT_FALSE(engine.IsReady()) << "a refused model must not leave the previous one in place";
    }
    CCrcEngine full;
    // At width 64 there is no bit above the width, so all-ones values are legal. This is the
    // border case for a range check built on shifts.
    EXPECT_TRUE(full.InitFromParameters(Model(64, ~uint64_t{0}, ~uint64_t{0}, false, false, ~uint64_t{0})));
}

// Valid ids run from 0 to 110, which makes 111 the first unknown one.
TEST(CrcCatalogueLookup, RefusesUnknownIdsInsteadOfTakingTheFirstModel)
{
    const std::vector<uint8_t> digits = Bytes("123456789");
    for (const uint32_t id : {111u, 151u, 0xFFFFFFFFu}) {
        CCrcEngine engine;
        EXPECT_FALSE(engine.InitFromCatalogue(id)) << id;
        EXPECT_FALSE(engine.IsReady());
        // Id 0 is CRC-3/GSM, whose check value is 0x4; getting it here would mean that the unknown
        // id had been turned into entry 0.
        EXPECT_NE(engine.ComputeBuffer(digits.data(), digits.size()), 0x4u) << "CRC-3/GSM's check value";
        COpenBuffer buffer(digits);
        EXPECT_EQ(engine.ComputeDataProvider(&buffer, 0, digits.size()), std::nullopt);
    }
}

// Bits at or above `width` must not reach the result: of 0xF1 with width 4 only 0001 counts, which
// reverses to 1000, or 0x8. Width 0 leaves no bits and gives 0, and width 64 covers the full type.
TEST(ReflectBits, ReversesTheLowWidthBitsOnly)
{
    EXPECT_EQ(ReflectBits(0, 0xFF), 0u);
    EXPECT_EQ(ReflectBits(1, 0x3), 0x1u);
    EXPECT_EQ(ReflectBits(3, 0x6), 0x3u);
    EXPECT_EQ(ReflectBits(4, 0xF1), 0x8u);
    EXPECT_EQ(ReflectBits(8, 0x01), 0x80u);
    EXPECT_EQ(ReflectBits(12, 0x80F), 0xF01u);
    // The normal CRC-32 polynomial turns into the form that right-shifting implementations use.
    EXPECT_EQ(ReflectBits(32, 0x04C11DB7), 0xEDB88320u);
    EXPECT_EQ(ReflectBits(64, 1), uint64_t{1} << 63);
    EXPECT_EQ(ReflectBits(64, 0x42F0E1EBA9EA3693), 0xC96C5795D7870F42u);
}

// ---------------------------------------------------------------------------------------------------------------
// Provider windows: failures are told apart from values, and the provider's position never moves.

constexpr uint32_t kCrc32IsoHdlc = 99;
// Like the id above, these are catalogue ids and so row numbers of kPublished: 98 has check value
// 0xE3069283, 59 has 0x29B1.
constexpr uint32_t kCrc32Iscsi = 98;
constexpr uint32_t kCrc16Ibm3740 = 59;

class CrcWindow : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests of this fixture
    // can rely on a ready CRC-32 engine.
    void SetUp() override { ASSERT_TRUE(m_engine.InitFromCatalogue(kCrc32IsoHdlc)); }
    CCrcEngine m_engine;
};

// With no input the result is init, reflected if refout is set, XORed with xorout. Id 59 gives
// 0xFFFF ^ 0 = 0xFFFF; CRC-32 gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0. A valid result can thus be 0,
// which is why failure is nullopt and not a number.
TEST_F(CrcWindow, EmptyWindowGivesTheModelsValueOfNoInputWithoutReading)
{
    CCrcEngine ibm3740;
    ASSERT_TRUE(ibm3740.InitFromCatalogue(kCrc16Ibm3740));
    const std::vector<uint8_t> none;
    COpenBuffer empty(none);
    EXPECT_EQ(ibm3740.ComputeDataProvider(&empty, 0, 0), 0xFFFFu);
    EXPECT_EQ(m_engine.ComputeDataProvider(&empty, 0, 0), 0x0u);
    CFileLikeProvider counted(Pattern(10));
    // Offset 10 is the end of the ten bytes; an empty window there is valid and needs no read.
    EXPECT_EQ(ibm3740.ComputeDataProvider(&counted, 10, 0), 0xFFFFu);
    EXPECT_EQ(counted.Reads(), 0);
}

TEST_F(CrcWindow, WindowPastTheEndOfAMemoryBlockFails)
{
    const std::vector<uint8_t> data = Pattern(100);
    // One byte too many, and far too many: neither may give the CRC of the 100 bytes that exist.
    for (const uint64_t size : {101u, 5000u}) {
        COpenBuffer buffer(data, 42);
        EXPECT_EQ(m_engine.ComputeDataProvider(&buffer, 0, size), std::nullopt) << size;
        EXPECT_EQ(buffer.GetPosition(), 42u);
    }
}

TEST_F(CrcWindow, DataEndingBeforeTheWindowFails)
{
    // A file that became shorter than the window: reads succeed, then deliver nothing.
    for (const uint64_t size : {100u, 4096u, 4097u, 300000u}) {
        CFileLikeProvider file(Pattern(size), 4096);
        // Hides just the last byte. A loop that takes an empty read for a normal end would return
        // the CRC of size - 1 bytes, and one that waits for more would not finish.
        file.SetVisibleEnd(size - 1);
        file.SetPosition(7);
        EXPECT_EQ(m_engine.ComputeDataProvider(&file, 0, size), std::nullopt) << size;
        EXPECT_EQ(file.GetPosition(), 7u);
    }
}

TEST_F(CrcWindow, ReadErrorPartWayFails)
{
    // The error strikes almost at once, after 4096 bytes, and at 2000000, beyond the first 1 MiB
    // block, when part of the CRC has already been computed.
    for (const uint64_t failFrom : {1u, 4096u, 2000000u}) {
        CFileLikeProvider file(Pattern(3000000), 65536);
        file.FailFrom(failFrom);
        file.SetPosition(3);
        EXPECT_EQ(m_engine.ComputeDataProvider(&file, 0, 3000000), std::nullopt) << failFrom;
        // The position has to be put back on the failing path as well, not only after success.
        EXPECT_EQ(file.GetPosition(), 3u);
    }
}

TEST_F(CrcWindow, NoProviderOrWrappingWindowFails)
{
    EXPECT_EQ(m_engine.ComputeDataProvider(nullptr, 0, 1), std::nullopt);
    COpenBuffer buffer(Pattern(16));
    // 8 + (UINT64_MAX - 3) wraps round to 4, which lies inside the 16-byte block. A bounds check
    // on the plain sum would accept this window.
    EXPECT_EQ(m_engine.ComputeDataProvider(&buffer, 8, UINT64_MAX - 3), std::nullopt);
}

// The expected value comes from ComputeBuffer over a copy of the same 5000 bytes, so this test
// compares the two routes with each other and not with a fixed number.
TEST_F(CrcWindow, WindowInsideTheDataReadsOnlyItsBytes)
{
    const std::vector<uint8_t> data = Pattern(10000);
    const std::vector<uint8_t> middle(data.begin() + 1234, data.begin() + 1234 + 5000);
    CFileLikeProvider file(data, 999);
    // Outside the window, so that neither starting from the position nor leaving it at the
    // window's end can go unnoticed.
    file.SetPosition(9999);
    EXPECT_EQ(m_engine.ComputeDataProvider(&file, 1234, 5000), m_engine.ComputeBuffer(middle.data(), middle.size()));
    // The window ends at 6234; a request beyond that would fail here even if the extra bytes were
    // then ignored.
    EXPECT_EQ(file.FurthestAsked(), 1234u + 5000u);
    EXPECT_EQ(file.GetPosition(), 9999u);
}

// CRC-32 and CRC-32C of Pattern(n), from `rhash --printf='%{crc32} %{crc32c}'` on the same bytes.
struct RhashCrcCase
{
    size_t length;
    uint32_t crc32;
    uint32_t crc32c;
};

// Several lengths lie just past round sizes: 65537 is 64 KiB + 1, 1048577 is 1 MiB + 1 and 3145733
// is 3 MiB + 5, so the last block is a short one.
const RhashCrcCase kRhashCrc[] = {
    {0, 0x00000000, 0x00000000},       {1, 0xd202ef8d, 0x527d5351},       {3, 0xf37aca27, 0x2443ae90},
    {17, 0xbf67bf77, 0x165ace1d},      {1000, 0xe9732d31, 0xa0f0ed78},    {65537, 0x3a69372b, 0xdd2f4bce},
    {1048577, 0x53643aed, 0xca19ea1d}, {3145733, 0x2fb338fe, 0xaf83dd73},
};

void PrintTo(const RhashCrcCase& c, std::ostream* os)
{
    *os << c.length << " bytes";
}

class CrcAgainstRhash : public ::testing::TestWithParam<RhashCrcCase>
{};

// These values come from another program, so they test the engine independently of ReferenceCrc
// and of the check values in the catalogue.
TEST_P(CrcAgainstRhash, MemoryBlockAndFile)
{
    const RhashCrcCase& c = GetParam();
    const std::vector<uint8_t> data = Pattern(c.length);
    CCrcEngine crc32;
    CCrcEngine crc32c;
    ASSERT_TRUE(crc32.InitFromCatalogue(kCrc32IsoHdlc));
    ASSERT_TRUE(crc32c.InitFromCatalogue(kCrc32Iscsi));
    COpenBuffer buffer(data);
    EXPECT_EQ(crc32.ComputeDataProvider(&buffer, 0, data.size()), c.crc32);
    EXPECT_EQ(crc32c.ComputeDataProvider(&buffer, 0, data.size()), c.crc32c);

    // Declared before `file`, so it is destroyed after it: the file object goes first, then the
    // directory that holds the data.
    tessarin::test::TempDir dir;
    CFileDataProvider file;
    ASSERT_TRUE(tessarin::test::OpenFileHolding(file, dir, data));
    EXPECT_EQ(crc32.ComputeDataProvider(&file, 0, file.GetSize()), c.crc32);
    EXPECT_EQ(crc32c.ComputeDataProvider(&file, 0, file.GetSize()), c.crc32c);
    EXPECT_EQ(file.GetPosition(), 0u);
}

// Named by length, which must therefore stay unique in kRhashCrc.
INSTANTIATE_TEST_SUITE_P(Lengths, CrcAgainstRhash, ::testing::ValuesIn(kRhashCrc),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.length); });

} // namespace
