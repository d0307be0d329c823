// SPDX-License-Identifier: GPL-3.0-or-later
// The program's resources: dialog templates, icons and the version block written into the executable.
#pragma once

/** Registers every dialog template and icon of the program; call once on the GUI thread before any window. */
void RegisterProgramResources();
