// SPDX-License-Identifier: GPL-3.0-or-later
// What the Hash page's runs tell the page beyond every page's report; called on the worker's thread.
#pragma once

#include "app/tabs/shared/RunReport.h"
#include "hashing/HashAlgorithmTable.h"

#include <cstdint>
#include <optional>
#include <string>

class IHashReport : public IRunReport
{
public:
    /** Every row's "Results" cell emptied and its state neutral: once, before the first value. */
    virtual void ClearRowResults() = 0;
    /** A row's "Results" cell and state (single inputs only). */
    virtual void SetRowResult(const HashAlgorithmEntry* row, const std::string& text, std::uint32_t state) = 0;
    /** The written hash-list file opened with its program; false when that failed. */
    virtual bool OpenFile(const std::string& path) = 0;
    /**
     * The root folder of a list being verified does not exist: asks the user for one, starting at root, with
     * title as the prompt's text. The folder chosen, or nullopt when the prompt was cancelled.
     */
    virtual std::optional<std::string> AskRootFolder(const std::string& root, const std::string& title) = 0;
};
