// SPDX-License-Identifier: GPL-3.0-or-later
// The system clipboard (QClipboard); callable from any thread.
#pragma once

#include <QString>

#include <string>

namespace tessarin::ui {

inline constexpr const char* kMimePlainText = "text/plain";
inline constexpr const char* kMimeRichText = "text/rtf";

/** Puts UTF-8 text on the clipboard; true on success. */
bool SetClipboardText(const std::string& text);
/** Puts bytes of a MIME type on the clipboard; plain text types are also offered as text. */
bool SetClipboardData(const std::string& mimeType, const std::string& bytes);
std::string GetClipboardText();
std::string GetClipboardData(const std::string& mimeType);

/** Offers text as the PRIMARY selection (what a middle click pastes) where the system has one. GUI thread. */
void SetPrimarySelection(const QString& text);

/** For tests on platforms without a PRIMARY selection: the last text offered, while recording. */
class PrimarySelectionSeam
{
public:
    static void Record(bool on);
    static QString Last();
};

} // namespace tessarin::ui
