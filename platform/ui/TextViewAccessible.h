// SPDX-License-Identifier: GPL-3.0-or-later
// The accessible interface through which screen readers read a TextView.
#pragma once

namespace tessarin::ui {

/** Makes every TextView known to screen readers through its accessible text interface; later calls do nothing. */
void InstallTextViewAccessible();

} // namespace tessarin::ui
