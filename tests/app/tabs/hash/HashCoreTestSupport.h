// SPDX-License-Identifier: GPL-3.0-or-later
// What the Hash page's window-free tests share: table rows by id, the CRC Custom defaults, and the page's side
// of a run, recorded.
#pragma once

#include "app/tabs/hash/HashReport.h"
#include "hashing/CrcCatalogue.h"
#include "hashing/HashAlgorithmTable.h"
#include "platform/sys/Event.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessarin::test {

inline const HashAlgorithmEntry* HashRow(uint32_t id)
{
    const HashAlgorithmEntry* row = FindHashAlgorithmById(id);
    EXPECT_NE(row, nullptr) << id;
    return row;
}

/** The page's defaults: CRC-32/ISO-HDLC, shown as "(32,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)". */
inline CrcParameters DefaultCrcCustom()
{
    CrcParameters d{};
    d.width = 32;
    d.poly = 0x4C11DB7;
    d.init = 0xFFFFFFFF;
    d.refin = true;
    d.refout = true;
    d.xorout = 0xFFFFFFFF;
    return d;
}

/** The page's side of a run, recorded; hooks may act on a call (set the cancel event). */
class CRecordingHashReport : public IHashReport
{
public:
    struct Message
    {
        std::string text;
        RunMessage kind;
        bool operator==(const Message&) const = default;
    };

    void SetStatus(const std::string& text) override
    {
        statuses.push_back(text);
        if (onStatus)
            onStatus(text);
    }
    void SetProgress(int percentage) override { progress.push_back(percentage); }
    bool ShowMessage(const std::string& text, RunMessage kind) override
    {
        messages.push_back({text, kind});
        return answerYes;
    }
    void ShowFilesInFolder(const std::string& folder, const std::vector<std::string>& files) override
    {
        shownFolder = folder;
        shownFiles = files;
    }
    const tessarin::sys::Event& CancelEvent() const override { return cancel; }
    void ClearRowResults() override
    {
        ++clears;
        if (onClear)
            onClear();
    }
    void SetRowResult(const HashAlgorithmEntry* row, const std::string& text, uint32_t state) override
    {
        cells[row->id] = {text, state};
        ++rowResults;
        if (onRowResult)
            onRowResult();
    }
    bool OpenFile(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
    std::optional<std::string> AskRootFolder(const std::string& root, const std::string& title) override
    {
        prompts.emplace_back(root, title);
        if (answers.empty())
            return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    /** The texts of the boxes shown. */
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const Message& m : messages)
            texts.push_back(m.text);
        return texts;
    }

    tessarin::sys::Event cancel;
    bool answerYes = false;
    std::vector<std::string> statuses;
    std::vector<int> progress;
    std::vector<Message> messages;
    std::string shownFolder;
    std::vector<std::string> shownFiles;
    std::vector<std::string> opened;
    std::map<uint32_t, std::pair<std::string, uint32_t>> cells;
    int clears = 0;
    int rowResults = 0;
    std::vector<std::pair<std::string, std::string>> prompts; // (start folder, title)
    std::deque<std::optional<std::string>> answers;           // none left: the prompt is cancelled
    std::function<void(const std::string&)> onStatus;
    std::function<void()> onClear;
    std::function<void()> onRowResult;
};

} // namespace tessarin::test
