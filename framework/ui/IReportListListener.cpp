// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/IReportListListener.h"

// Gives the list's events empty bodies, so a listener overrides just those it needs; the tooltip
// text stays as the caller passed it.
void IReportListListener::OnItemClick(CReportListView*, int, int, bool) {}
void IReportListListener::OnItemDoubleClick(CReportListView*, int, int, bool) {}
void IReportListListener::OnItemSelected(CReportListView*, int, int) {}
void IReportListListener::OnItemDeselected(CReportListView*, int, int) {}
void IReportListListener::OnMenuCommand(CReportListView*, int) {}
void IReportListListener::GetItemToolTip(CReportListView*, int, std::string&) {}

void IReportListListener::OnRightClick(CReportListView*, int, int, bool, bool& allow)
{
    // Set explicitly, so the result does not depend on the caller's initial value.
    allow = true;
}
