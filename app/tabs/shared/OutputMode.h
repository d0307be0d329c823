// SPDX-License-Identifier: GPL-3.0-or-later
// Where a page's command puts its results: one set of values for every page. Each page maps its own radios
// onto these; a page offers only the modes it has.
#pragma once

enum OutputMode : int
{
    OutputMode_Buffer = 0,       ///< the page's own display: its result box or its list's "Results" cells
    OutputMode_File = 1,         ///< the one file named on the page
    OutputMode_NextToInput = 2,  ///< each output next to its input file
    OutputMode_SingleFolder = 3, ///< every output in the folder named on the page
    OutputMode_HashList = 4,     ///< one hash-list file for the whole run (Hash page)
};
