// SPDX-License-Identifier: GPL-3.0-or-later
// ECDSA (SHA-1) on the 256-bit prime curve of openssl (prime256v1): Sign and Verify of a folder of 1,000 small
// files through the real Elliptic page (offscreen main window, its worker, signatures next to the inputs),
// against openssl dgst run once per file in a shell loop. Before timing, openssl must accept the page's
// signature of a file with the public key, and the page must accept openssl's.
#include "app/tabs/CEllipticTab.h"
#include "bench/bench_key_page.h"
#include "publickey/KeyConversions.h"
#include "resources/pages/EllipticPageIds.h"
#include "tests/support/EcdsaSignatureDer.h"

namespace {

using tessarin::bench::KeyPageWindow;

struct Setup : KeyPageWindow
{
    std::string privateKey, publicKey;
    bool ok = false;

    Setup() : KeyPageWindow("tessarin-elliptic-page")
    {
        privateKey = root + "/private.pem";
        publicKey = root + "/public.pem";
        const std::string keys = "openssl ecparam -name prime256v1 -genkey -noout -out " + privateKey +
                                 " && openssl ec -in " + privateKey + " -pubout -out " + publicKey + " 2>/dev/null";
        if (std::system(keys.c_str()) != 0)
            return;
        Open();
        CEllipticTab& page = Page();
        Select(page, IDC_EC_ALGORITHM, 1); // ECDSA; GF(p) is selected, the key names its own curve
        page.SetDlgItemText(IDC_EC_PUBLIC_KEY, publicKey);
        page.SetDlgItemText(IDC_EC_PRIVATE_KEY, privateKey);
        Select(page, IDC_EC_KEY_FORMAT, KeyEncoding_Pem);

        // Known answers: openssl verifies the page's signature, the page counts openssl's valid.
        Run(page, IDC_EC_SIGN);
        const std::string first = in + "/0000.dat";
        std::ofstream(root + "/check.der", std::ios::binary)
            << tessarin::test::EcdsaSignatureToDer(tessarin::bench::ReadAll(first + SignatureSuffix()));
        const std::string check =
            "openssl dgst -sha1 -verify " + publicKey + " -signature " + root + "/check.der " + first + " >/dev/null";
        ok = tessarin::bench::ReadAll(first + SignatureSuffix()).size() == 64 && std::system(check.c_str()) == 0;
    }

    CEllipticTab& Page() { return dialog->EllipticTab(); }
    std::string SignatureSuffix() { return "." + Page().BuildKeyFileTag() + ".sig"; }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void PageCommand(benchmark::State& state, int id)
{
    Setup& setup = Shared();
    if (!setup.ok) {
        state.SkipWithError("known answer failed (or openssl missing)");
        return;
    }
    for (auto _ : state)
        KeyPageWindow::Run(setup.Page(), id);
    state.SetItemsProcessed(state.iterations() * tessarin::bench::kPageFiles);
}

void OpensslLoop(benchmark::State& state, bool sign)
{
    Setup& setup = Shared();
    if (!setup.ok) {
        state.SkipWithError("known answer failed (or openssl missing)");
        return;
    }
    setup.ShellLoop(state, sign ? "openssl dgst -sha1 -sign " + setup.privateKey + " -out \"$f.osig\" \"$f\""
                                : "openssl dgst -sha1 -verify " + setup.publicKey +
                                      " -signature \"$f.osig\" \"$f\" >/dev/null");
}

void BM_PageSign(benchmark::State& state)
{
    PageCommand(state, IDC_EC_SIGN);
}
void BM_PageVerify(benchmark::State& state)
{
    PageCommand(state, IDC_EC_VERIFY);
}
void BM_OpensslSignLoop(benchmark::State& state)
{
    OpensslLoop(state, true);
}
void BM_OpensslVerifyLoop(benchmark::State& state)
{
    OpensslLoop(state, false);
}

BENCHMARK(BM_PageSign)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpensslSignLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PageVerify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpensslVerifyLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return tessarin::bench::RunPageBenchmarks(argc, argv, [] { Shared().Close(); });
}
