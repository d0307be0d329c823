// SPDX-License-Identifier: GPL-3.0-or-later
// A run's report without a window, for the pages' job tests: statuses, progress, boxes and the files offered are
// recorded; questions get `answer`; the cancel event is at hand. A page's own report calls are added by the test.
#pragma once

#include "app/tabs/shared/RunReport.h"
#include "platform/sys/Event.h"

#include <functional>
#include <string>
#include <vector>

namespace tessarin::test {

template <class Interface = IRunReport>
class RecordingRunReport : public Interface
{
public:
    void SetStatus(const std::string& text) override
    {
        statuses.push_back(text);
        if (onStatus)
            onStatus(text);
    }
    void SetProgress(int percentage) override { progress.push_back(percentage); }
    bool ShowMessage(const std::string& text, RunMessage) override
    {
        messages.push_back(text);
        return answer;
    }
    void ShowFilesInFolder(const std::string&, const std::vector<std::string>& files) override { shown = files; }
    const sys::Event& CancelEvent() const override { return cancel; }

    sys::Event cancel{true, false};
    bool answer = true;
    std::function<void(const std::string&)> onStatus;
    std::vector<std::string> statuses, messages, shown;
    std::vector<int> progress;
};

} // namespace tessarin::test
