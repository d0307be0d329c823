// SPDX-License-Identifier: GPL-3.0-or-later
// The cipher engine's error texts and the error-buffer convention (emptied on entry, cut and terminated).
#pragma once

#include <cstdint>

namespace tessarin::cipher {

inline constexpr char kInvalidOperationText[] = "Invalid Cipher operation ";
inline constexpr char kInvalidModeText[] = "Invalid Cipher mode ";
inline constexpr char kShortMacText[] = "Message size is less than required MAC size ";
inline constexpr char kReadErrorText[] = "Error reading offset ";
inline constexpr char kAuthFailureText[] = "Authentication Failure";
inline constexpr char kEmptyKeyText[] = "Empty key: the cipher needs a key of at least one byte";
inline constexpr char kEmptyIvText[] =
    "Empty IV: encrypting in this mode needs a unique IV (nonce); enter one of at least one byte";

inline constexpr char kNoMemoryText[] = "Not enough memory for the cipher operation";

/** Makes the caller's buffer empty when it is given. */
void ClearErrorText(char* errorText, int32_t errorTextSize);

/** Copies text into the caller's buffer when it is given: cut to its size and always terminated. */
void SetErrorText(char* errorText, int32_t errorTextSize, const char* text);

} // namespace tessarin::cipher
