// SPDX-License-Identifier: GPL-3.0-or-later
// What the pages' window tests share: the main window opened at one page, rows found by name, pictures of
// windows, and a results window read as it shows.
#pragma once

#include "app/CApplicationDialog.h"
#include "framework/ui/CReportListView.h"
#include "platform/ui/ReportListModel.h"
#include "platform/ui/ReportTableView.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QDir>
#include <QSize>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessarin::test {

/** The program's main window, shown with the page whose tab reads tabTitle in front; resized first when size is. */
inline std::unique_ptr<CApplicationDialog> OpenMainWindow(const char* tabTitle, QSize size = {})
{
    auto dialog = std::make_unique<CApplicationDialog>();
    dialog->AboutTab().SetAddresses({});
    QWidget* window = dialog->CreateModeless(nullptr, IDD_MAIN, IDI_PROGRAM);
    EXPECT_NE(window, nullptr);
    if (!window)
        return dialog;
    if (size.isValid())
        window->resize(size);
    window->show();
    auto* tabs = dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == tabTitle)
            tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
    return dialog;
}

/** The row of list whose first column reads name; -1, and the test failed, when there is none. */
inline int RowNamed(CReportListView& list, const std::string& name)
{
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.GetItemText(r, 0) == name)
            return r;
    ADD_FAILURE() << "no row " << name;
    return -1;
}

/** A picture of window in screenshots/ of the test's working folder. */
inline void SavePicture(QWidget* window, const std::string& name)
{
    QDir().mkpath("screenshots");
    EXPECT_TRUE(window->grab().save(QString::fromStdString("screenshots/" + name + ".png")));
}

/** Rows of a results window (the first column and the outcome column), read and the window closed when it shows. */
struct ResultsWatch
{
    using Rows = std::vector<std::pair<std::string, std::string>>;
    Rows rows;
    std::string title;
    std::string picture;          ///< when set, the window is saved under this name first
    std::function<void()> onShow; ///< runs while the window shows (its worker still waits for it)
    QTimer timer;
    explicit ResultsWatch(int outcomeColumn = 1)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, outcomeColumn] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* view = modal ? modal->findChild<ui::ReportTableView*>() : nullptr;
            if (!view)
                return;
            title = modal->windowTitle().toStdString();
            for (int r = 0; r < view->Model()->rowCount(); ++r)
                rows.emplace_back(view->Model()->CellText(r, 0).toStdString(),
                                  view->Model()->CellText(r, outcomeColumn).toStdString());
            if (!picture.empty())
                SavePicture(modal, picture);
            if (onShow)
                onShow();
            modal->close();
        });
        timer.start();
    }
};

} // namespace tessarin::test
