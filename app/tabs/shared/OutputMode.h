// SPDX-License-Identifier: GPL-3.0-or-later
// Where a command of the RSA, Elliptic and Base64 pages puts its results (one set of values for the three).
#pragma once

enum OutputMode : int
{
    OutputMode_Buffer = 0,      ///< the page's result text
    OutputMode_File = 1,        ///< the one file named on the page
    OutputMode_NextToInput = 2, ///< each output next to its input file
    OutputMode_SingleFolder = 3 ///< every output in the folder named on the page
};
