// SPDX-License-Identifier: GPL-3.0-or-later
// "Hash Verifying Results" shown as the Hash page shows it: modal, read while it shows. Its five columns, one row
// per result in file order, whole rows coloured by outcome (also after sorting), the list filling the window
// when it is resized, find and export of what it shows, and a picture of it.
#include "app/tabs/hash/CHashVerifyResultsDialog.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/ReportListModel.h"
#include "platform/ui/ReportTableView.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/HashVerifyResultsIds.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tessarin::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

QColor Rgb(ColorRef color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

class HashVerifyResults : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        Dispatcher::Install();
        RegisterProgramResources();
    }

protected:
    using Inspect = std::function<void(QWidget* window, ReportTableView* view, CHashVerifyResultsList* list)>;

    /**
     * Shows the results modal and runs inspect while they show, then closes the window: through the page's call
     * from a worker thread that waits for it (Show, the list object then out of reach), or through a dialog object
     * of the test's own.
     */
    void ShowAndInspect(const std::vector<HashVerifyResult>& results, bool ownObject, const Inspect& inspect)
    {
        CHashVerifyResultsDialog dialog(results);
        bool inspected = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* view = modal ? modal->findChild<ReportTableView*>() : nullptr;
            if (!view || inspected)
                return;
            inspected = true;
            inspect(modal, view, ownObject ? dialog.GetList() : nullptr);
            modal->close();
        });
        timer.start();
        if (ownObject) {
            dialog.ShowModal(nullptr, IDD_VERIFY_RESULTS, IDI_HASH);
        } else {
            std::atomic<bool> done{false};
            std::thread worker([&] {
                CHashVerifyResultsDialog::Show(nullptr, results, IDI_HASH);
                done = true;
            });
            EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
            worker.join();
        }
        EXPECT_TRUE(inspected);
    }

    static void ClickHeader(ReportTableView* view, int column)
    {
        QHeaderView* header = view->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
        QCoreApplication::processEvents();
    }

    static Rows CellTexts(ReportTableView* view)
    {
        Rows rows;
        for (int r = 0; r < view->Model()->rowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < view->Model()->columnCount(); ++c)
                rows.back().push_back(view->Model()->CellText(r, c).toStdString());
        }
        return rows;
    }

    /** The background of every cell of row, when they are all the same; else an invalid colour. */
    static QColor RowColor(ReportTableView* view, int row)
    {
        const QColor first = view->Model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
        for (int c = 1; c < view->Model()->columnCount(); ++c)
            if (view->Model()->index(row, c).data(Qt::BackgroundRole).value<QColor>() != first)
                return QColor();
        return first;
    }

    const std::vector<HashVerifyResult> m_results = {
        {"docs/a.txt", "SHA256", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
         "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", HashVerifyMatch},
        {"docs/b.bin", "CRC-32 CRC-32 / ISO_HDLC / ADCCP / V-42 / XZ / PKZIP", "0xCBF43926", "0x352441C2",
         HashVerifyMismatch},
        {"c.dat", "Adler-32", "0x024d0127", "0x024D0127", HashVerifyMatch},
        {"missing-value.bin", "MD5", "900150983CD24FB0D6963F7D28E17F72", "", HashVerifyMismatch},
    };
};

TEST_F(HashVerifyResults, RowsColoursAndSorting)
{
    ShowAndInspect(m_results, false, [&](QWidget* window, ReportTableView* view, CHashVerifyResultsList*) {
        EXPECT_EQ(window->windowTitle().toStdString(), "Hash Verifying Results");
        const std::vector<std::pair<std::string, int>> columns = {
            {"File", 180}, {"Hash", 80}, {"Reference", 180}, {"Computed", 180}, {"Success", 60}};
        ASSERT_EQ(view->Model()->columnCount(), 5);
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(view->Model()->ColumnTitle(c).toStdString(), columns[std::size_t(c)].first);
            EXPECT_EQ(view->horizontalHeader()->sectionSize(c), columns[std::size_t(c)].second);
        }
        // In file order, the values as written and as computed.
        EXPECT_EQ(CellTexts(view),
                  (Rows{{"docs/a.txt", "SHA256", m_results[0].reference, m_results[0].computed, "Success"},
                        {"docs/b.bin", m_results[1].name, "0xCBF43926", "0x352441C2", "Failure"},
                        {"c.dat", "Adler-32", "0x024d0127", "0x024D0127", "Success"},
                        {"missing-value.bin", "MD5", m_results[3].reference, "", "Failure"}}));
        const QColor green = Rgb(CHashVerifyResultsList::kMatchColor);
        const QColor red = Rgb(CHashVerifyResultsList::kMismatchColor);
        EXPECT_EQ(green, QColor(0xC4, 0xF0, 0xD3));
        EXPECT_EQ(red, QColor(0xFF, 0xB5, 0xB5));
        EXPECT_EQ(RowColor(view, 0), green);
        EXPECT_EQ(RowColor(view, 1), red);
        EXPECT_EQ(RowColor(view, 2), green);
        EXPECT_EQ(RowColor(view, 3), red);

        QDir().mkpath("screenshots");
        EXPECT_TRUE(window->grab().save("screenshots/hash-verify-results.png"));

        // A click on the outcome's header: the failures first, each row keeping its colour.
        ClickHeader(view, 4);
        const Rows sorted = CellTexts(view);
        ASSERT_EQ(sorted.size(), 4u);
        for (int r = 0; r < 4; ++r) {
            const bool success = sorted[std::size_t(r)][4] == "Success";
            EXPECT_EQ(success, r >= 2) << r;
            EXPECT_EQ(RowColor(view, r), success ? green : red) << r;
        }
        // By file name, descending after a second click on its header.
        ClickHeader(view, 0);
        ClickHeader(view, 0);
        std::vector<std::string> files;
        for (const auto& row : CellTexts(view))
            files.push_back(row[0]);
        EXPECT_EQ(files, (std::vector<std::string>{"missing-value.bin", "docs/b.bin", "docs/a.txt", "c.dat"}));
        EXPECT_EQ(RowColor(view, 0), red);
        EXPECT_EQ(RowColor(view, 3), green);
    });
}

TEST_F(HashVerifyResults, ListFillsTheWindowAndFindsAndExports)
{
    ShowAndInspect(m_results, true, [&](QWidget* window, ReportTableView* view, CHashVerifyResultsList* list) {
        EXPECT_EQ(view->geometry(), window->rect());
        window->resize(window->width() + 120, window->height() + 40);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->geometry(), window->rect());

        ASSERT_NE(list, nullptr);
        std::uint32_t state = 0;
        ASSERT_TRUE(list->GetItemData(1, nullptr, &state));
        EXPECT_EQ(state, std::uint32_t{HashVerifyMismatch});
        // Find by a computed value, without regard to case.
        EXPECT_TRUE(list->FindFirst("0x024d0127", 3, false));
        EXPECT_EQ(list->GetFirstSelected(), 2);
        // The text export holds the rows as shown.
        const std::string csv = list->ExportToString(kReportCsv, false);
        EXPECT_NE(csv.find("File"), std::string::npos);
        EXPECT_NE(csv.find("docs/b.bin"), std::string::npos);
        EXPECT_NE(csv.find("Failure"), std::string::npos);
    });
}

} // namespace
} // namespace tessarin::test
