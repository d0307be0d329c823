// SPDX-License-Identifier: GPL-3.0-or-later
// Setting a large text into a read-only multi-line box without holding the GUI thread.
#pragma once

#include <string>

class QPlainTextEdit;

namespace tessarin::ui {

/** Texts up to this many bytes are set at once; larger ones into a read-only box are appended in slices. */
inline constexpr std::size_t kPlainTextSliceBytes = 64 * 1024;

/**
 * Sets edit's text (UTF-8). The text document builds one block per line, some microseconds each, so a text of
 * hundreds of thousands of lines would stall the window for seconds: into a read-only box a large text goes in
 * slices of about kPlainTextSliceBytes from the event loop, each a few milliseconds, and the box shows the start
 * at once. A later SetPlainText, or a change by anyone else, ends an unfinished fill. textChanged is emitted at
 * the start and when the fill ends.
 */
void SetPlainText(QPlainTextEdit* edit, std::string text);

/** The whole text as set, including what an unfinished fill has not appended yet. */
std::string PlainText(const QPlainTextEdit* edit);

/** Whether a fill is still under way (tests and benchmarks wait for it). */
bool IsFillingPlainText(const QPlainTextEdit* edit);

} // namespace tessarin::ui
