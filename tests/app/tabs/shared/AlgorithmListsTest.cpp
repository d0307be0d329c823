// SPDX-License-Identifier: GPL-3.0-or-later
// The algorithm lists and combos filled on a real page: rows in table order with their row pointers, the type
// texts, the mode items with their rows, the paddings in value order, and selection by row id.
#include "app/tabs/shared/AlgorithmLists.h"

#include "cipher/CipherTable.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CReportListView.h"
#include "hashing/HashAlgorithmTable.h"
#include "platform/ui/ReportTableView.h"
#include "tests/ui/UiTestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tessarin::test {
namespace {

// Runs the functions that fill a page's algorithm controls against real Qt widgets and compares
// the result with the tables behind them. SetUp creates a small dialog from a template and wraps
// its list and two combos; a test then calls one fill function, reads the control back through the
// wrapper and checks texts, order and item data. Item data is compared with the addresses of table
// entries, so filling a control with pointers to copies would fail. The functions report success
// as 1 and refusal as 0.
enum : int
{
    kList = 1001,
    kModes = 1002,
    kPaddings = 1003,
};

// SetUp looks these controls up by id, the list as a ReportTableView and both combos as a
// QComboBox, so a kind changed here needs the matching type there.
constexpr ControlTemplate kControls[] = {
    {ControlKind::ListView, kList, nullptr, 4, 4, 280, 110, style::TabStop},
    {ControlKind::ComboBoxIcons, kModes, nullptr, 4, 120, 100, 60, style::TabStop},
    {ControlKind::ComboBox, kPaddings, nullptr, 110, 120, 100, 60, style::TabStop},
};
constexpr DialogTemplate kTemplate{"", 288, 140, dialogstyle::Child, kControls};

class AlgorithmListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test meets an empty
        // wrapper. TearDown still runs, and reset accepts an empty pointer.
        ASSERT_NE(page.CreateModelessIndirect(&host, kTemplate, 0), nullptr);
        list = std::make_unique<CReportListView>(page.GetDlgItemAs<ReportTableView>(kList), nullptr);
        modes = std::make_unique<CComboBoxExControl>(page.GetDlgItemAs<QComboBox>(kModes), nullptr);
        paddings = std::make_unique<CComboBoxControl>(page.GetDlgItemAs<QComboBox>(kPaddings), nullptr);
    }
    void TearDown() override
    {
        // The list wrapper goes while its view still stands; closing the page first would reverse
        // that.
        list.reset();
        page.Close(0);
        Settle();
    }
    /** Every row's column-0 text, row pointer, state and check. */
    template <class Row>
    void ExpectRowsInTableOrder(const Row* table, size_t count)
    {
        // The count must match before the loop, which indexes the table by list row. A failed
        // ASSERT here returns from this helper only; the calling test goes on.
        ASSERT_EQ(list->GetItemCount(), static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            const int r = static_cast<int>(i);
            std::uintptr_t value1 = 0;
            // Starts at 99 so that the check for 0 below proves GetItemData wrote it.
            std::uint32_t value2 = 99;
            ASSERT_TRUE(list->GetItemData(r, &value1, &value2));
            EXPECT_EQ(value1, reinterpret_cast<std::uintptr_t>(&table[i])) << r;
            EXPECT_EQ(value2, 0u) << r;
            EXPECT_EQ(list->GetItemText(r, 0), table[i].name) << r;
            EXPECT_FALSE(list->IsItemChecked(r)) << r;
        }
    }
    // Searches column 0 and takes the first match. A name without a row gives "<missing>", so the
    // caller's comparison fails with a readable value.
    std::string TextOf(const char* name, int column)
    {
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemText(r, 0) == name)
                return list->GetItemText(r, column);
        return "<missing>";
    }

    // Members are destroyed in reverse order: the wrappers before the page, and the page before
    // the host it was created on.
    QWidget host;
    RecordingDialog page;
    std::unique_ptr<CReportListView> list;
    std::unique_ptr<CComboBoxExControl> modes;
    std::unique_ptr<CComboBoxControl> paddings;
};

TEST_F(AlgorithmListsTest, NullControlsAreRefused)
{
    EXPECT_EQ(FillHashAlgorithmList(nullptr), 0);
    EXPECT_EQ(FillCipherAlgorithmList(nullptr), 0);
    EXPECT_EQ(FillCipherModeCombo(nullptr), 0);
    EXPECT_EQ(SelectComboItemById(nullptr, 1), 0);
}

TEST_F(AlgorithmListsTest, HashListHasEveryRowWithItsTypeAndHmac)
{
    ASSERT_EQ(FillHashAlgorithmList(list.get()), 1);
    ExpectRowsInTableOrder(HashAlgorithmTable, HashAlgorithmCount);
    ASSERT_EQ(list->GetColumnCount(), 3);
    EXPECT_EQ(list->GetColumnTitle(0), "Name");
    EXPECT_EQ(list->GetColumnTitle(1), "Type");
    EXPECT_EQ(list->GetColumnTitle(2), "HMAC");
    EXPECT_TRUE(list->HasCheckBoxes());

    // A sample with all four type texts. Hash rows occur with both answers (MD5 "Yes", Ed2k and
    // GOST94 "No"), so the HMAC column cannot simply follow from the type.
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"CRC Custom", {"CRC", "No"}},
        {"CRC-3 GSM", {"CRC", "No"}},
        {"Adler32", {"Checksum", "No"}},
        {"Sum 8 bits", {"Sum", "No"}},
        {"MD5", {"Hash", "Yes"}},
        {"Ed2k", {"Hash", "No"}},
        {"MS-BinXml Names Hash", {"Hash", "No"}},
        {"xxHash3_128", {"Hash", "No"}},
        {"GOST94", {"Hash", "No"}},
    };
    for (const auto& [name, typeAndHmac] : expected) {
        EXPECT_EQ(TextOf(name.c_str(), 1), typeAndHmac.first) << name;
        EXPECT_EQ(TextOf(name.c_str(), 2), typeAndHmac.second) << name;
    }
}

TEST_F(AlgorithmListsTest, CipherListHasEveryRowAsBlockOrStream)
{
    ASSERT_EQ(FillCipherAlgorithmList(list.get()), 1);
    ExpectRowsInTableOrder(CipherTable, CipherTableSize);
    ASSERT_EQ(list->GetColumnCount(), 2);
    EXPECT_EQ(list->GetColumnTitle(0), "Name");
    EXPECT_EQ(list->GetColumnTitle(1), "Type");
    EXPECT_EQ(list->GetColumnWidth(0), 200);
    int blocks = 0;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        const std::string type = list->GetItemText(r, 1);
        EXPECT_EQ(type, CipherTable[r].isBlockCipher ? "Block" : "Stream") << r;
        blocks += type == "Block";
    }
    // The loop compares the list with the table, so a wrong flag in the table would pass it. This
    // fixed count catches that, and must change when a block cipher is added or removed.
    EXPECT_EQ(blocks, 44);
    EXPECT_EQ(TextOf("AES", 1), "Block");
}

TEST_F(AlgorithmListsTest, ModeComboCarriesItsRowsAndSelectsById)
{
    ASSERT_EQ(FillCipherModeCombo(modes.get()), 1);
    QComboBox* combo = modes->GetWindow();
    const char* names[] = {"ECB (To avoid)", "CBC", "CFB", "OFB", "CTR", "CCM (with Auth)", "GCM (with Auth)",
                           "EAX (with Auth)"};
    ASSERT_EQ(combo->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(combo->itemText(i).toStdString(), names[i]);
        EXPECT_EQ(modes->GetItemData(i), reinterpret_cast<std::intptr_t>(&CipherModeTable[i]));
    }

    // Counting from 0, id 6 is the seventh name, GCM. Selecting id 0 afterwards sets the index
    // that the refused ids below must leave alone.
    EXPECT_EQ(SelectComboItemById(modes.get(), 6), 1);
    EXPECT_EQ(combo->currentText().toStdString(), "GCM (with Auth)");
    EXPECT_EQ(SelectComboItemById(modes.get(), 0), 1);
    EXPECT_EQ(combo->currentIndex(), 0);
    // Ids outside the table select nothing and leave the selection.
    for (int id : {8, -1, 1000}) {
        // The eight rows have ids 0 to 7, so 8 is the first past the end. Qt uses index -1 for no
        // selection; an index still at 0 shows that id -1 did not clear the combo.
        EXPECT_EQ(SelectComboItemById(modes.get(), id), 0) << id;
        EXPECT_EQ(combo->currentIndex(), 0) << id;
    }
}

TEST_F(AlgorithmListsTest, PaddingIndexIsItsValue)
{
    ASSERT_EQ(FillPaddingCombo(paddings.get()), 1);
    const char* names[] = {"No Padding",      "0 Padding",   "PKCS #5 Padding",
                           "1 And 0 Padding", "W3C Padding", "Default Padding"};
    ASSERT_EQ(paddings->GetWindow()->count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(paddings->GetItemText(i), names[i]);
    // The loop fixes only the order of the texts. This ties it to the enum: Pkcs5 must have the
    // value 2, so reordering either side alone fails.
    EXPECT_EQ(paddings->GetItemText(static_cast<int>(CipherPadding::Pkcs5)), "PKCS #5 Padding");
}

} // namespace
} // namespace tessarin::test
