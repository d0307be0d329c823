// SPDX-License-Identifier: GPL-3.0-or-later
// Each working page registers its own dialog templates (the page and the dialogs it opens) from its own file,
// so that the pages grow apart from one another.
#pragma once

void RegisterHashPageResources();
void RegisterCipherPageResources();
void RegisterRsaPageResources();
void RegisterEllipticPageResources();
void RegisterBase64PageResources();
