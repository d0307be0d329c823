// SPDX-License-Identifier: GPL-3.0-or-later
// The "String <-> Hex" page: a text to the hex bytes of its encoding and back, on the GUI thread.
#pragma once

#include "app/tabs/stringhex/StringHexConversion.h"
#include "framework/ui/CDialogBase.h"
#include "framework/ui/CHistoryComboBox.h"

#include <QComboBox>

#include <memory>

class ITabHost;
class QComboBox;

class CStringHexTab : public CDialogBase
{
public:
    void SetTabHost(ITabHost* host) { m_host = host; }

    /** The conversions of the two buttons (GUI thread); false when an error box was shown instead. */
    bool ConvertStringToHex();
    bool ConvertHexToString();

protected:
    bool OnInitDialog() override;
    bool OnClose() override;
    void OnCommand(int id, int code) override;
    void OnSize(int type, QSize size) override;

private:
    /** The checked encoding; false when no radio is checked. */
    bool SelectedEncoding(StrHexEncoding& encoding) const;
    uint32_t SelectedCodePage() const;
    void AddToHistories();

    /** What both conversions start from: the checked encoding and the two combos. */
    struct ConversionInputs
    {
        StrHexEncoding encoding;
        QComboBox* stringCombo = nullptr;
        QComboBox* hexCombo = nullptr;
    };
    /** Hides the warning and gathers the inputs; false when one is missing (an error box when it is the encoding). */
    bool BeginConversion(ConversionInputs& inputs);

    ITabHost* m_host = nullptr;
    std::unique_ptr<CHistoryComboBox> m_stringHistory;
    std::unique_ptr<CHistoryComboBox> m_hexHistory;
};
