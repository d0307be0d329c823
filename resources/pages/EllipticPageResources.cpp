// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/pages/PageResources.h"

void RegisterEllipticPageResources() {}
