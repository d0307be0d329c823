// SPDX-License-Identifier: GPL-3.0-or-later
// The key tools of the two key pages without their windows: a key pair generated into time-stamped key files,
// and a key file converted between DER and PEM beside itself. Every file is written whole or not at all.
#pragma once

#include "app/tabs/keys/KeyJob.h"

#include <string>
#include <vector>

/** Everything key generation takes from its page when it starts. */
struct KeyGenerationRequest
{
    PublicKeyProfile profile;
    bool derBinary = false, derHex = false, pem = false;
    std::string folder; ///< ends with '/'
    SecretBytes seed;
};

/**
 * Generates a key pair into the ticked forms in request.folder (private keys for the owner alone), then asks
 * whether to show them. The files take their names only when the whole set was made: a failure leaves none
 * of them. True when the keys were written.
 */
bool GenerateKeyFiles(KeyGenerationRequest& request, IRunReport& report);

/**
 * Converts the key file at path beside itself: from PEM to "_DER.bin" and "_DER.hex" when format is
 * KeyEncoding_Pem, else from DER (hex text for KeyEncoding_DerHex) to "_PEM.txt". An existing output is
 * replaced only after the user agreed and only by a whole conversion. Each failure is shown; the written paths
 * are added to generated. True when every output was written.
 */
bool ConvertKeyFile(const PublicKeyProfile& profile, int format, bool isPublic, const std::string& path,
                    std::vector<std::string>& generated, IRunReport& report);
