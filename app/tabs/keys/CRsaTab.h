// SPDX-License-Identifier: GPL-3.0-or-later
// The "Rsa (OAEP SHA1)" page: RSA key pairs, DER <-> PEM conversion, key information, RSA-OAEP (SHA-1)
// encryption and PKCS #1 v1.5 (SHA-1) signatures over the main window's input.
#pragma once

#include "app/tabs/keys/CPublicKeyPage.h"
#include "resources/pages/RsaPageIds.h"

class CRsaTab : public CPublicKeyPage
{
public:
    explicit CRsaTab(ITabHost* host);

    /** The engine calls and names of RSA (the same for every command). */
    static PublicKeyProfile Profile();

    // The four data commands of the page's buttons: each starts the page's worker over the input (false when
    // nothing was started).
    bool Encode() { return StartDataCommand(IDC_RSA_ENCODE); }
    bool Decode() { return StartDataCommand(IDC_RSA_DECODE); }
    bool Sign() { return StartDataCommand(IDC_RSA_SIGN); }
    bool Verify() { return StartDataCommand(IDC_RSA_VERIFY); }

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, int code) override;
    /** Generation also needs a key length of at least 16 bits. */
    bool BindProfile(int commandId, PublicKeyProfile& profile) override;
};
