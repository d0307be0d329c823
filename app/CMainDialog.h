// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the input selector with its histories, the tab pages, the status bar with progress, and the
// services (ITabHost) that the pages use.
#pragma once

#include "app/COptions.h"
#include "app/ITabHost.h"
#include "app/tabs/base64/CBase64Tab.h"
#include "app/tabs/cipher/CCipherTab.h"
#include "app/tabs/hash/CHashTab.h"
#include "app/tabs/keys/CEllipticTab.h"
#include "app/tabs/keys/CRsaTab.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CControlToolTip.h"
#include "framework/ui/CDialogBase.h"
#include "framework/ui/CHistoryComboBox.h"

#include <QComboBox>
#include <QPointer>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CStatusBarParts;
class CTabPageHost;
class CWorkingPage;
class QComboBox;
class QProgressBar;
class QTimer;

class CMainDialog : public CDialogBase, public ITabHost, public IComboListener
{
public:
    CMainDialog();
    ~CMainDialog() override;

    // ITabHost
    COptions* GetOptions() override { return &m_options; }
    std::string GetIniFilePath() override { return m_iniPath; }
    InputType GetInputType() override { return m_inputType; }
    int GetInputTextLength() override;
    std::string GetInputText() override;
    int GetCustomInput(CInputSource& source) override;
    int IsIncludeSubdirectoriesChecked() override;
    void SetStatusText(const std::string& text) override;
    void SetProgress(int percentage) override;
    std::unique_ptr<CInputSource> CreateInputSource() override;

    virtual int InputTypeToComboIndex(int type);
    virtual int ComboIndexToInputType(int index);
    virtual int GetCurrentInputType();
    virtual bool InputHasBrowseButton();
    /** Pages after the working ones; none here. */
    virtual void AddExtraTabs();
    virtual void UpdateInputButtons(int type);
    virtual void Layout();

    // IComboListener
    void OnSelectionChanged(QComboBox* combo, int index, std::intptr_t itemData) override;
    void OnEditTextChanged(QComboBox* combo, const std::string& text) override;

    /** The status bar's first part, as shown (GUI thread). */
    std::string GetStatusText() const;
    CTabPageHost* GetTabHost() const { return m_tabHost.get(); }
    CHashTab& HashTab() { return m_hashTab; }
    CCipherTab& CipherTab() { return m_cipherTab; }
    CRsaTab& RsaTab() { return m_rsaTab; }
    CEllipticTab& EllipticTab() { return m_ellipticTab; }
    CBase64Tab& Base64Tab() { return m_base64Tab; }
    /** True while the input names a folder (the folder buttons are shown). */
    bool InputNamesFolder() const { return m_inputNamesFolder; }

    /**
     * The program is asked to end (a quit signal, the desktop session's end; GUI thread). A running command is
     * cancelled and waited for a short time, then the window closes as its close button does, saving the settings
     * and histories, also when a worker is still inside a long step (a copy over an older file that has begun is
     * not stopped: the program's end waits for it). A second request stops the wait. From here on a failed save is
     * written to stderr: no one may be there to answer a box.
     */
    void EndProgram();
    /** The wait for the cancelled commands at EndProgram, in milliseconds (3000 by default); for tests. */
    static void SetEndWaitForTests(int milliseconds);

    /** The settings writes of the close share one wait for another program's lock (IniLockDeadline). */
    bool QueryClose() override;

protected:
    bool OnInitDialog() override;
    bool OnClose() override;
    void OnCommand(int id, int code) override;
    std::intptr_t OnNotify(int id, const tessarin::ui::NotifyHeader& header) override;
    void OnDropFiles(const std::vector<std::string>& paths, QPoint pos) override;
    void OnSize(int type, QSize size) override;
    void OnSizing(QSize& proposed) override;

    /** Drops the tab host and the status bar; a subclass whose pages die first calls it in its destructor. */
    void ReleaseWindows();
    /** Adds a page at the end of the tabs; kind 1 pages are created from their template. */
    int AddPage(CDialogBase* page, const char* title, int templateId, int iconId);

    /** The working pages in tab order; they hear the input type and the drops on their area. */
    std::vector<CWorkingPage*> m_workingPages;

private:
    enum History
    {
        HistoryFile,
        HistoryFolder,
        HistoryHexBuffer,
        HistoryString,
        HistoryCount,
        HistoryNone = -1
    };

    /** Adds each working page (AddPage) and lists it in m_workingPages, in tab order. */
    void AddWorkingPages();
    void SetInputType(int type);
    /** typed: a keystroke, whose file-system tests wait for a pause in typing or for the box to lose the focus. */
    void OnInputTextChanged(const std::string& text, bool typed = false);
    bool TextNamesFolder(const std::string& text);
    /** What a File(s) text names, found once per text: a ';' list or one path, and whether a folder is among them. */
    struct FileTextFacts
    {
        bool isList = false;
        bool namesFolder = false;
    };
    const FileTextFacts& FactsOf(const std::string& text);
    /** True while the box holds the text that the file dialog or a drop set, whose paths are then used as given. */
    bool HoldsGivenPaths(const std::string& text) const;
    /** Sets the box to paths given as they are (picked or dropped); the text they make. */
    std::string SetGivenPaths(const std::vector<std::string>& paths);
    /** The text becomes typed: its paths come from the joining rule again. */
    void DropGivenPaths();
    void SetFileInputIsList(bool isList);
    /** Settles a File(s) text: one path or a ';' list, and whether it names a folder. */
    void CheckFileInput(const std::string& text);
    void AddInputTextToHistory(int history);
    void AddTextToHistory(int history, const std::string& text);
    static int HistoryOfType(int type);
    void BrowseForInput();
    void ShowFolderFilters();
    std::string InputComboText() const;
    /** The close that ends the program: a page still busy does not stop it. */
    void CloseToEnd();

    QComboBox* TypeCombo() const;
    QComboBox* TextCombo() const;

    COptions m_options;
    std::string m_iniPath;
    std::unique_ptr<CStatusBarParts> m_statusBar;
    QPointer<QProgressBar> m_progress;
    QPointer<QTimer> m_folderCheck;
    std::unique_ptr<CTabPageHost> m_tabHost;
    std::array<std::unique_ptr<CHistoryComboBox>, HistoryCount> m_histories;
    std::unique_ptr<CComboBoxControl> m_typeCombo;
    std::unique_ptr<CComboBoxControl> m_textCombo;
    int m_currentHistory = HistoryNone;
    std::array<CControlToolTip, 2> m_toolTips;
    std::string m_lastFolder;
    InputType m_inputType = InputType_None;
    bool m_inputNamesFolder = false;
    std::vector<std::string> m_givenPaths;
    std::string m_givenText;
    bool m_givenTextShortened = false; // the field shows only the first of the given paths
    std::string m_factsText;
    FileTextFacts m_facts;
    bool m_factsValid = false;
    std::atomic<int> m_lastProgress{255};
    int m_tabsTop = 0;
    bool m_ending = false;
    bool m_closingToEnd = false;

    // The working pages, last so that they are destroyed before the members above that their workers reach.
    CHashTab m_hashTab{this};
    CCipherTab m_cipherTab{this};
    CRsaTab m_rsaTab{this};
    CEllipticTab m_ellipticTab{this};
    CBase64Tab m_base64Tab{this};
};
