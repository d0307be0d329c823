// SPDX-License-Identifier: GPL-3.0-or-later
// Events of a report list for its owner; every default does nothing (and allows the popup menu).
#pragma once

#include <string>

class CReportListView;

class IReportListListener
{
public:
    virtual ~IReportListListener() = default;
    virtual void OnItemClick(CReportListView* list, int row, int column, bool onIcon);
    virtual void OnItemDoubleClick(CReportListView* list, int row, int column, bool onIcon);
    virtual void OnItemSelected(CReportListView* list, int row, int column);
    virtual void OnItemDeselected(CReportListView* list, int row, int column);
    /** A popup-menu command that the list does not handle itself. */
    virtual void OnMenuCommand(CReportListView* list, int commandId);
    /** The tooltip of a row under the mouse; leave text empty for none. */
    virtual void GetItemToolTip(CReportListView* list, int row, std::string& text);
    /** Before the popup menu shows; set allow to false to suppress it. */
    virtual void OnRightClick(CReportListView* list, int row, int column, bool onIcon, bool& allow);
};

/** Replaces the list's own comparison; the result is used as it is (no direction applied). */
class IReportListComparer
{
public:
    virtual ~IReportListComparer() = default;
    virtual int Compare(CReportListView* list, int column, const std::string& text1, const std::string& text2,
                        bool ascending) = 0;
};
