// SPDX-License-Identifier: GPL-3.0-or-later
// What the key pages' window tests share: the main window with one page shown, input and list choices as a
// user makes them, and clicks that wait for the page's worker.
#pragma once

#include "app/CApplicationDialog.h"
#include "app/tabs/keys/CPublicKeyPage.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ReportListModel.h"
#include "platform/ui/ReportTableView.h"
#include "platform/ui/Shell.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "tests/app/tabs/shared/PageWindowTestSupport.h"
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
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace tessarin::test {

/**
 * A generated key file's name: "PublicKey_" or "PrivateKey_", then middle, the time as "yyyy_mm_dd_hh_mm_ss",
 * then suffix and one of ".bin", ".hex" and "_PEM.txt".
 */
inline bool IsKeyFileName(std::string_view name, std::string_view middle = {}, std::string_view suffix = {})
{
    const auto take = [&name](std::string_view piece) {
        if (!name.starts_with(piece))
            return false;
        name.remove_prefix(piece.size());
        return true;
    };
    if (!(take("PublicKey_") || take("PrivateKey_")) || !take(middle))
        return false;
    constexpr std::string_view time = "dddd_dd_dd_dd_dd_dd";
    if (name.size() < time.size())
        return false;
    for (std::size_t i = 0; i < time.size(); ++i)
        if (time[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != time[i])
            return false;
    name.remove_prefix(time.size());
    return take(suffix) && (name == ".bin" || name == ".hex" || name == "_PEM.txt");
}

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
        m_dialog = OpenMainWindow(tabTitle);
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
