// SPDX-License-Identifier: GPL-3.0-or-later
// What the key pages' window tests share: the main window with one page shown, input and list choices as a
// user makes them, clicks that wait for the page's worker, and the results window read as it shows.
#pragma once

#include "app/CApplicationDialog.h"
#include "app/tabs/CPublicKeyPage.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ReportListModel.h"
#include "platform/ui/ReportTableView.h"
#include "platform/ui/Shell.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace tessarin::test {

/** Bytes of upper- or lower-case hex digits. */
inline std::string Unhex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

/** PumpUntil with room for a command over a folder. */
inline bool PumpEventsUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    return PumpUntil(done, timeoutMs);
}

/** A picture of window in screenshots/ of the test's working folder. */
inline void SavePicture(QWidget* window, const std::string& name)
{
    QDir().mkpath("screenshots");
    EXPECT_TRUE(window->grab().save(QString::fromStdString("screenshots/" + name + ".png")));
}

/** The names of the key files (…Key_…) in folder, sorted. */
inline std::vector<std::string> KeyFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find("Key_") != std::string::npos)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/** The permission bits of a file. */
inline unsigned FileMode(const std::string& path)
{
    struct stat st
    {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

/** Rows of a results window, read (and the window closed) when it shows. */
struct ResultsWatch
{
    using Rows = std::vector<std::pair<std::string, std::string>>;
    Rows rows;
    std::string title;
    std::string picture;          ///< when set, the window is saved under this name first
    std::function<void()> onShow; ///< runs while the window shows (its worker still waits for it)
    QTimer timer;
    ResultsWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* view = modal ? modal->findChild<ui::ReportTableView*>() : nullptr;
            if (!view)
                return;
            title = modal->windowTitle().toStdString();
            for (int r = 0; r < view->Model()->rowCount(); ++r)
                rows.emplace_back(view->Model()->CellText(r, 0).toStdString(),
                                  view->Model()->CellText(r, 1).toStdString());
            if (!picture.empty())
                SavePicture(modal, picture);
            if (onShow)
                onShow();
            modal->close();
        });
        timer.start();
    }
};

/** The main window with one key page shown; message boxes answer through the seam, the shell is recorded. */
class KeyPageWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ui::Dispatcher::Install();
        RegisterProgramResources();
    }

    explicit KeyPageWindow(const char* tabTitle)
    {
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        ui::MessageBoxSeam::Reset();
        ui::ShellSeam::SetHook([this](const std::string&, const std::vector<std::string>& paths) {
            shown = paths;
            return true;
        });
        m_dialog = std::make_unique<CApplicationDialog>();
        m_dialog->AboutTab().SetAddresses({});
        QWidget* window = m_dialog->CreateModeless(nullptr, IDD_MAIN, IDI_PROGRAM);
        window->show();
        auto* tabs = m_dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == tabTitle)
                tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
    ~KeyPageWindow() override
    {
        m_dialog->GetWindow()->close();
        m_dialog.reset();
        ui::ShellSeam::SetHook(nullptr);
        unsetenv("XDG_CONFIG_HOME");
    }

    virtual CPublicKeyPage& KeyPage() = 0;

    /** The input type (index of its list) and text, as the user chooses them. */
    void SetInput(int typeIndex, const std::string& text)
    {
        auto* type = m_dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
        type->setCurrentIndex(typeIndex);
        emit type->activated(typeIndex);
        QLineEdit* edit = m_dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->lineEdit();
        edit->setText(QString::fromStdString(text));
        emit edit->textEdited(edit->text());
        QCoreApplication::processEvents();
    }
    void Select(int comboId, int index)
    {
        auto* combo = KeyPage().GetDlgItemAs<QComboBox>(comboId);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void Tick(int buttonId) { KeyPage().GetDlgItemAs<QAbstractButton>(buttonId)->click(); }

    /** Clicks a command and waits until its worker has ended; message boxes answer with answer. */
    std::vector<ui::MessageBoxSeam::Shown> Click(int id, int answer = ui::IDNO)
    {
        ui::MessageBoxSeam::Reset();
        for (int i = 0; i < 8; ++i)
            ui::MessageBoxSeam::SetNextAnswer(answer);
        QTest::mouseClick(KeyPage().GetDlgItemAs<QAbstractButton>(id), Qt::LeftButton);
        EXPECT_TRUE(PumpEventsUntil([this] { return !KeyPage().IsWorkerRunning(); }));
        QCoreApplication::processEvents();
        return ui::MessageBoxSeam::Record();
    }
    /** A text edit or result of the page, without carriage returns. */
    std::string TextOf(int id)
    {
        std::string text = KeyPage().GetDlgItemText(id);
        std::erase(text, '\r');
        return text;
    }

    static std::vector<std::string> Texts(const std::vector<ui::MessageBoxSeam::Shown>& shown)
    {
        std::vector<std::string> texts;
        for (const auto& box : shown)
            texts.push_back(box.text);
        return texts;
    }

    TempDir m_config;
    std::unique_ptr<CApplicationDialog> m_dialog;
    std::vector<std::string> shown; ///< the files last shown in the file manager
};

} // namespace tessarin::test
