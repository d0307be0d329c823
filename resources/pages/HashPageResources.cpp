// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DialogTemplate.h"
#include "resources/pages/HashVerifyResultsIds.h"
#include "resources/pages/PageResources.h"

using namespace tessarin::ui;

namespace {

// "Hash Verifying Results" (template 144, also the key pages' signature results): one list filling the window.
constexpr ControlTemplate kVerifyResultsControls[] = {
    {ControlKind::ListView, IDC_VERIFY_RESULTS_LIST, nullptr, 0, 0, 481, 293, style::TabStop | style::GridLines},
};
constexpr DialogTemplate kVerifyResults{"Hash Verifying Results", 481, 293,
                                        dialogstyle::SystemMenu | dialogstyle::Resizable | dialogstyle::MaximizeBox,
                                        kVerifyResultsControls};

} // namespace

void RegisterHashPageResources()
{
    RegisterDialogTemplate(IDD_VERIFY_RESULTS, kVerifyResults);
}
