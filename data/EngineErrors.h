// SPDX-License-Identifier: GPL-3.0-or-later
// The engines' error convention: an error-text buffer emptied on entry and filled once, and one guard that
// turns every exception into that text, so no entry function lets anything escape into a worker thread.
#pragma once

#include <cryptopp/cryptlib.h>

#include <exception>
#include <new>

namespace tessarin::engine {

/** The text for a failed allocation. */
inline constexpr char kOutOfMemoryText[] = "Not enough memory for the operation";

/** Empties the caller's buffer (a null buffer or a size of 0 is allowed). */
void ClearErrorText(char* errorText, int errorTextSize);

/** Copies text (null: empty) into the caller's buffer, cut to errorTextSize - 1 bytes and terminated. */
void SetErrorText(char* errorText, int errorTextSize, const char* text);

/**
 * Clears the error text and runs body, which returns the entry's result. Any exception (the library's,
 * std::bad_alloc, any other) becomes the error text and the result failValue.
 */
template <class Result, class Body>
Result GuardOperation(char* errorText, int errorTextSize, Result failValue, Body&& body)
{
    ClearErrorText(errorText, errorTextSize);
    try {
        return body();
    } catch (const CryptoPP::Exception& e) {
        SetErrorText(errorText, errorTextSize, e.what());
    } catch (const std::bad_alloc&) {
        SetErrorText(errorText, errorTextSize, kOutOfMemoryText);
    } catch (const std::exception& e) {
        SetErrorText(errorText, errorTextSize, e.what());
    } catch (...) {
        SetErrorText(errorText, errorTextSize, "Unexpected error");
    }
    return failValue;
}

} // namespace tessarin::engine
