// SPDX-License-Identifier: GPL-3.0-or-later
// RSA-2048 Sign and Verify of a folder of 1,000 small files through the real RSA page (offscreen main window,
// its worker, signature files next to the inputs), against openssl pkeyutl run once per file in a shell loop.
// Before timing, the page's signature of a file must be openssl's (PKCS #1 v1.5 is deterministic).
#include "app/tabs/keys/CRsaTab.h"
#include "bench/bench_key_page.h"
#include "publickey/KeyConversions.h"
#include "resources/pages/RsaPageIds.h"

namespace {

struct Setup : tessarin::bench::KeyPageBench
{
    Setup() : KeyPageBench("tessarin-rsa-page")
    {
        const std::string privateKey = root + "/private.pem";
        const std::string publicKey = root + "/public.pem";
        const std::string keys = "openssl genrsa -traditional -out " + privateKey +
                                 " 2048 2>/dev/null && openssl rsa -in " + privateKey + " -pubout -out " + publicKey +
                                 " 2>/dev/null";
        if (std::system(keys.c_str()) != 0)
            return;
        signId = IDC_RSA_SIGN;
        verifyId = IDC_RSA_VERIFY;
        toolSign = "openssl pkeyutl -sign -rawin -digest sha1 -inkey " + privateKey + " -in \"$f\" -out \"$f.osig\"";
        toolVerify = "openssl pkeyutl -verify -rawin -digest sha1 -pubin -inkey " + publicKey +
                     " -in \"$f\" -sigfile \"$f.sig\" >/dev/null";
        Open();
        CRsaTab& page = dialog->RsaTab();
        page.SetDlgItemText(IDC_RSA_PUBLIC_KEY, publicKey);
        page.SetDlgItemText(IDC_RSA_PRIVATE_KEY, privateKey);
        Select(page, IDC_RSA_KEY_FORMAT, KeyEncoding_Pem);

        // Known answer: the page's signature of the first file is openssl's.
        Run(page, IDC_RSA_SIGN);
        const std::string first = in + "/0000.dat";
        const std::string command = "openssl pkeyutl -sign -rawin -digest sha1 -inkey " + privateKey + " -in " + first +
                                    " -out " + root + "/check.sig";
        using tessarin::bench::ReadAll;
        ok = std::system(command.c_str()) == 0 && ReadAll(first + ".sig") == ReadAll(root + "/check.sig") &&
             ReadAll(first + ".sig").size() == 256;
    }
    CPublicKeyPage& Page() override { return dialog->RsaTab(); }
};

} // namespace

int main(int argc, char** argv)
{
    return tessarin::bench::RunPageBenchmarks(argc, argv, []() -> tessarin::bench::KeyPageBench& {
        static Setup setup;
        return setup;
    });
}
