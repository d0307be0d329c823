// SPDX-License-Identifier: GPL-3.0-or-later
// The cipher engine's error texts; the error-buffer convention is the engines' one (data/EngineErrors.h).
#pragma once

#include "data/EngineErrors.h"

namespace tessarin::cipher {

inline constexpr char kInvalidOperationText[] = "Invalid Cipher operation ";
inline constexpr char kInvalidModeText[] = "Invalid Cipher mode ";
inline constexpr char kShortMacText[] = "Message size is less than required MAC size ";
inline constexpr char kReadErrorText[] = "Error reading offset ";
inline constexpr char kAuthFailureText[] = "Authentication Failure";
inline constexpr char kEmptyKeyText[] = "Empty key: the cipher needs a key of at least one byte";
inline constexpr char kEmptyIvText[] =
    "Empty IV: encrypting in this mode needs a unique IV (nonce); enter one of at least one byte";

using tessarin::engine::GuardOperation;

} // namespace tessarin::cipher
