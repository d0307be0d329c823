// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/CKeysInfoDialog.h"

#include "resources/pages/RsaPageIds.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

int CKeysInfoDialog::Show(QWidget* owner, const std::string& text)
{
    CKeysInfoDialog dialog(text);
    return dialog.ShowModal(owner, IDD_KEYS_INFO, IDI_KEYS_INFO);
}

bool CKeysInfoDialog::OnInitDialog()
{
    if (auto* edit = GetDlgItemAs<QPlainTextEdit>(IDC_KEYS_INFO_TEXT)) {
        edit->setPlainText(QString::fromStdString(m_text));
        // Once shown, nothing stays selected and the text starts at its top.
        QTimer::singleShot(0, edit, [edit] {
            QTextCursor cursor = edit->textCursor();
            cursor.clearSelection();
            cursor.movePosition(QTextCursor::Start);
            edit->setTextCursor(cursor);
        });
    }
    CenterOnWindow(GetParent());
    return true;
}

void CKeysInfoDialog::OnSize(int, QSize size)
{
    if (QWidget* edit = GetDlgItem(IDC_KEYS_INFO_TEXT))
        edit->setGeometry(0, 0, size.width(), size.height());
}
