// SPDX-License-Identifier: GPL-3.0-or-later
// Icons by resource id: the program's resources register a file (SVG, PNG) or a desktop theme name per id.
#pragma once

#include <QIcon>

namespace tessarin::ui {

/**
 * Registers the icon of an id: a path (":/..." resource or file) or "theme:<name>" for the desktop theme. An id
 * has one icon: another source for an id already registered is refused (false) and the first stays.
 */
bool RegisterIcon(int id, const char* source);
/** The icon of an id; a null icon when none is registered or it does not load. */
QIcon LoadIconById(int id);

} // namespace tessarin::ui
