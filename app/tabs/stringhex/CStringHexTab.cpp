// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/stringhex/CStringHexTab.h"

#include "app/ITabHost.h"
#include "platform/sys/CodePages.h"
#include "resources/ResourceIds.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Drives a dialog page that turns the text of one combo into hex in a second combo and back again.
// OnInitDialog fills the code-page list and creates the two history objects, which the conversions
// and OnClose then use, so it has to run first. A button click reaches OnCommand, which starts one
// conversion; BeginConversion collects the inputs, the conversion function does the work, and the
// result goes into the opposite combo before both texts enter the histories. A failed conversion
// shows an error and leaves both combos and histories as they were.
constexpr int kMargin = 5;

// The length comes from the QString, not from a search for a zero, so an embedded NUL is kept. It
// counts UTF-16 code units: a character outside the basic plane counts as two.
std::u16string ToU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

QString FromU16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

bool CStringHexTab::OnInitDialog()
{
    SetButtonIcon(IDC_STRHEX_TO_STRING, IDI_HEX_TO_STRING, 16, 16);
    SetButtonIcon(IDC_STRHEX_TO_HEX, IDI_STRING_TO_HEX, 16, 16);
    CheckDlgButton(IDC_STRHEX_ASCII, true);

    const std::string ini = m_host ? m_host->GetIniFilePath() : std::string();
    m_stringHistory = std::make_unique<CHistoryComboBox>(GetDlgItemAs<QComboBox>(IDC_STRHEX_STRING), ini,
                                                         "StrHexConvertStringHistory");
    m_hexHistory =
        std::make_unique<CHistoryComboBox>(GetDlgItemAs<QComboBox>(IDC_STRHEX_HEX), ini, "StrHexConvertHexHistory");
    m_stringHistory->LoadAndRefill();
    m_hexHistory->LoadAndRefill();

    if (auto* codePages = GetDlgItemAs<QComboBox>(IDC_STRHEX_CODE_PAGE)) {
        for (const tessarin::sys::CodePageEntry& entry : tessarin::sys::CodePageList())
            codePages->addItem(QString::fromStdString(entry.name), QVariant::fromValue<uint>(entry.codePage));
        codePages->setCurrentIndex(codePages->count() > 0 ? 0 : -1);
    }
    if (auto* warning = GetDlgItemAs<QLabel>(IDC_STRHEX_WARNING))
        warning->setStyleSheet("color: rgb(255, 0, 0); background: transparent;");
    // Fits the controls to the size the window already has, without waiting for a first resize.
    if (GetWindow())
        OnSize(0, GetWindow()->size());
    return true;
}

// Saves before releasing, as the history objects are gone afterwards; no conversion may run after
// this.
bool CStringHexTab::OnClose()
{
    m_stringHistory->Save();
    m_hexHistory->Save();
    m_stringHistory.reset();
    m_hexHistory.reset();
    return true;
}

bool CStringHexTab::SelectedEncoding(StrHexEncoding& encoding) const
{
    if (IsDlgButtonChecked(IDC_STRHEX_ASCII))
        encoding = StrHexEncoding::Ascii;
    else if (IsDlgButtonChecked(IDC_STRHEX_UNICODE))
        encoding = StrHexEncoding::Unicode16;
    else if (IsDlgButtonChecked(IDC_STRHEX_UTF8))
        encoding = StrHexEncoding::Utf8;
    else
        return false;
    return true;
}

// Falls back to the ANSI code page when the list is absent or nothing is selected, as with an
// empty list, whose index is set to -1.
uint32_t CStringHexTab::SelectedCodePage() const
{
    auto* codePages = GetDlgItemAs<QComboBox>(IDC_STRHEX_CODE_PAGE);
    if (!codePages || codePages->currentIndex() < 0)
        return tessarin::sys::kCodePageAnsi;
    return codePages->currentData().toUInt();
}

void CStringHexTab::AddToHistories()
{
    // The combos keep the texts just converted: each is the newest entry after the refill.
    m_stringHistory->AddCurrentText();
    m_hexHistory->AddCurrentText();
}

// The warning is hidden first, so one left by an earlier conversion cannot be taken for a remark
// on this one, even if this one fails.
bool CStringHexTab::BeginConversion(ConversionInputs& inputs)
{
    ShowDlgItem(IDC_STRHEX_WARNING, false);
    if (!SelectedEncoding(inputs.encoding)) {
        ShowError("Please select a character encoding");
        return false;
    }
    inputs.stringCombo = GetDlgItemAs<QComboBox>(IDC_STRHEX_STRING);
    inputs.hexCombo = GetDlgItemAs<QComboBox>(IDC_STRHEX_HEX);
    if (!inputs.stringCombo || !inputs.hexCombo)
        return false;
    return true;
}

bool CStringHexTab::ConvertStringToHex()
{
    ConversionInputs in;
    if (!BeginConversion(in))
        return false;
    const StringToHexResult result = StringToHex(ToU16(in.stringCombo->currentText()), in.encoding, SelectedCodePage());
    if (!result.ok) {
        ShowError(result.error);
        return false;
    }
    // The result must be in the combo before AddToHistories, which records whatever both combos
    // show at that moment.
    in.hexCombo->setEditText(QString::fromStdString(result.hex));
    AddToHistories();
    return true;
}

bool CStringHexTab::ConvertHexToString()
{
    ConversionInputs in;
    if (!BeginConversion(in))
        return false;
    const HexToStringResult result =
        HexToString(in.hexCombo->currentText().toStdString(), in.encoding, SelectedCodePage());
    if (!result.ok) {
        ShowError(result.error);
        return false;
    }
    // Reached only on success: a failed result may carry the flag too, but then the error box
    // alone is shown.
    if (result.addedTerminator)
        ShowDlgItem(IDC_STRHEX_WARNING, true);
    in.stringCombo->setEditText(FromU16(result.text));
    AddToHistories();
    return true;
}

void CStringHexTab::OnCommand(int id, int code)
{
    if (code == tessarin::ui::BN_CLICKED && id == IDC_STRHEX_TO_HEX) {
        ConvertStringToHex();
        return;
    }
    if (code == tessarin::ui::BN_CLICKED && id == IDC_STRHEX_TO_STRING) {
        ConvertHexToString();
        return;
    }
    CDialogBase::OnCommand(id, code);
}

void CStringHexTab::OnSize(int, QSize size)
{
    // Below 350 by 150 the layout stops shrinking, and controls keep the widths they have at that
    // size.
    const QSize client = size.expandedTo(QSize(350, 150));
    for (int id : {IDC_STRHEX_STRING, IDC_STRHEX_HEX}) {
        auto* combo = GetDlgItemAs<QComboBox>(id);
        if (!combo)
            continue;
        // Only the width changes: with a client width of 400 and a combo at x = 100, it becomes
        // 400 - 5 - 100 = 295, and never less than 20.
        combo->resize(std::max(20, client.width() - kMargin - combo->x()), combo->height());
        if (combo->lineEdit())
            combo->lineEdit()->deselect();
    }
    // The encoding group follows the right edge too, with the code-page list inside it.
    QWidget* group = GetDlgItem(IDC_STRHEX_ENCODING_GROUP);
    QWidget* codePages = GetDlgItem(IDC_STRHEX_CODE_PAGE);
    if (group && codePages) {
        group->resize(std::max(20, client.width() - kMargin - group->x()), group->height());
        // Uses the group's new right edge, so the group must be resized first. QRect's right() is
        // left + width - 1: a group at x = 10 and 385 wide ends at 394, and a list at x = 100 gets
        // 394 - 5 - 100 = 289.
        codePages->resize(std::max(20, group->geometry().right() - kMargin - codePages->x()), codePages->height());
    }
}
