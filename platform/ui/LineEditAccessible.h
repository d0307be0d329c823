// SPDX-License-Identifier: GPL-3.0-or-later
// The accessible interface through which screen readers read every one-line edit field of the program.
#pragma once

namespace tessarin::ui {

/**
 * Gives every QLineEdit (those of edit controls, combo boxes and the toolkit's file dialog) an accessible text
 * interface of our own: the toolkit's, asked for the word at a character that starts no word (the '/' of a path's
 * start), loops for ever on the window's thread. Later calls do nothing.
 */
void InstallLineEditAccessible();

} // namespace tessarin::ui
