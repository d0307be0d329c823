// SPDX-License-Identifier: GPL-3.0-or-later
// ECDSA (SHA-1) on the 256-bit prime curve of openssl (prime256v1): Sign and Verify of a folder of 1,000 small
// files through the real Elliptic page (offscreen main window, its worker, signatures next to the inputs),
// against openssl dgst run once per file in a shell loop. Before timing, openssl must accept the page's
// signature of a file with the public key.
#include "app/tabs/keys/CEllipticTab.h"
#include "bench/bench_key_page.h"
#include "publickey/KeyConversions.h"
#include "resources/pages/EllipticPageIds.h"
#include "tests/support/EcdsaSignatureDer.h"

namespace {

struct Setup : tessarin::bench::KeyPageBench
{
    Setup() : KeyPageBench("tessarin-elliptic-page")
    {
        const std::string privateKey = root + "/private.pem";
        const std::string publicKey = root + "/public.pem";
        const std::string keys = "openssl ecparam -name prime256v1 -genkey -noout -out " + privateKey +
                                 " && openssl ec -in " + privateKey + " -pubout -out " + publicKey + " 2>/dev/null";
        if (std::system(keys.c_str()) != 0)
            return;
        signId = IDC_EC_SIGN;
        verifyId = IDC_EC_VERIFY;
        toolSign = "openssl dgst -sha1 -sign " + privateKey + " -out \"$f.osig\" \"$f\"";
        toolVerify = "openssl dgst -sha1 -verify " + publicKey + " -signature \"$f.osig\" \"$f\" >/dev/null";
        Open();
        CEllipticTab& page = dialog->EllipticTab();
        Select(page, IDC_EC_ALGORITHM, 1); // ECDSA on GF(p); the key names its own curve
        page.SetDlgItemText(IDC_EC_PUBLIC_KEY, publicKey);
        page.SetDlgItemText(IDC_EC_PRIVATE_KEY, privateKey);
        Select(page, IDC_EC_KEY_FORMAT, KeyEncoding_Pem);

        // Known answer: openssl verifies the page's signature of the first file.
        Run(page, IDC_EC_SIGN);
        const std::string first = in + "/0000.dat";
        const std::string signature = tessarin::bench::ReadAll(first + "." + page.BuildKeyFileTag() + ".sig");
        std::ofstream(root + "/check.der", std::ios::binary) << tessarin::test::EcdsaSignatureToDer(signature);
        const std::string check =
            "openssl dgst -sha1 -verify " + publicKey + " -signature " + root + "/check.der " + first + " >/dev/null";
        ok = signature.size() == 64 && std::system(check.c_str()) == 0;
    }
    CPublicKeyPage& Page() override { return dialog->EllipticTab(); }
};

} // namespace

int main(int argc, char** argv)
{
    return tessarin::bench::RunPageBenchmarks(argc, argv, []() -> tessarin::bench::KeyPageBench& {
        static Setup setup;
        return setup;
    });
}
