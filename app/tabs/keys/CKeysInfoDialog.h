// SPDX-License-Identifier: GPL-3.0-or-later
// "Keys Info": the key information text of the key pages in a read-only, scrollable window.
#pragma once

#include "framework/ui/CDialogBase.h"

#include <string>

class CKeysInfoDialog : public CDialogBase
{
public:
    explicit CKeysInfoDialog(std::string text) : m_text(std::move(text)) {}

    /** Shows text modal over owner (any thread; a worker waits for it). */
    static int Show(QWidget* owner, const std::string& text);

protected:
    bool OnInitDialog() override;
    void OnSize(int type, QSize size) override;

private:
    std::string m_text;
};
