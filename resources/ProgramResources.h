// SPDX-License-Identifier: GPL-3.0-or-later
// The program's resources: dialog templates, icons and the version block written into the executable.
#pragma once

/**
 * Registers every dialog template and icon of the program; call on the GUI thread before any window. False when
 * an icon id was already registered with another source (it keeps that one).
 */
bool RegisterProgramResources();
