// SPDX-License-Identifier: GPL-3.0-or-later
// Signing large windows: RSA and ECDSA hash the data as it streams from the provider.
#include "data/CBufferDataProvider.h"
#include "data/CExpandableBufferDataProvider.h"
#include "publickey/EcKeyGeneration.h"
#include "publickey/EcSignatures.h"
#include "publickey/EllipticCurveOidTable.h"
#include "publickey/RsaOperations.h"
#include "tests/support/ExpandableOutput.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// openssl's 1024-bit key of tests/data/pk (PKCS #8, hex) and its PKCS #1 v1.5 SHA-1 signature of the message.
const char* const kRsaKeyHex =
    "30820277020100300D06092A864886F70D0101010500048202613082025D02010002818100DB29BD28FC60C0790FEEB3D90B"
    "DDA9C4133AE31AB31EB551A7B3D7FF4CB5F52E690778902A3E95D1FDF2CA5F3E03C33C93A9E3F1706E2E3FD302D16801307C"
    "1D67C442E53EFAA9BC3FE3C2E4CDA075A9593BD859566CE749D23AAED65E6DB338A6F3D8A6B4AADA6A892CBBEA623302EF4D"
    "4E3DC26043A05B07CC3C20DBA12F7B020301000102818100825D0E86BDB0B36C8F9C966029DDBD68C36388C94DF89B342A04"
    "211C5C3DF3CC9A6EF63912D7CD786E8D27F1854AE9AC33CD9FA7F30FA6F512082015B47769AB5DD5DFC0075F43ED4B5B731B"
    "D109A3DD9E53642F17F06363C163F26D502122F5ED27FF2CEB28CD48D3F6141E451E3B6C8925BC0C695453873E02A276C5F2"
    "3C39024100FAF1CD1F36F023A3125612C66B4C702BF5F13F0B346DCB945FC8A66F731D9706F29130C7D32DA1095C00E39239"
    "7941BECA21CE8CDC89E4BCE711374717B48E47024100DF9407D7DC239684C69AD6AA3F11325729092989F1A40ABED02009F4"
    "E9BBE148107B229D44A03ACE9B537EF3DA8C956050EF3C4EBAADFA9C60A41C39F2EFEB2D02407FF1A4C9937320585652F843"
    "9E155CE3AD0391471F3613A3D4AA32E183E9C444D08BE2391F9C960C7592267539446F96DCEC1BA98A0FEC45BBF1F523141D"
    "04A5024100BA4FAC5D88782B9547BF7E456EBAD0DD6B37D462BC77FBF058956A56AA74435E7F456D69EAE72F3A3E9BCCBE3F"
    "1049E6726B7A310D45B002A251FFA796B7B19D0240153AFB899E5ED2BB3E7194BA1A682AA491329E140FAB58900806B46A4B"
    "376FA2EE045BCE40F41A91E092CDC1D6ED12AA60017495CB1B983B4F97EBD6EEEF0132";
// The final newline is part of the signed bytes, so dropping it would change the signature and
// fail the known answer.
const char* const kMessage = "Tessarin public-key fixture message.\n";
// A 1024-bit key gives a 128-byte signature, hence 256 hex digits. They are upper case because the
// check compares strings exactly.
const char* const kOpensslSignatureHex =
    "7AB7A910E3D9C7654F7EB6FF821E8207D0EB80CEF815F098EB47E6517AC1A1F958AC4FA7D7506304A4743568B36D4944B66B"
    "AF7B15F0C92971F2F58840F298EC3DCD969C18C51D0B3DE0930FF3D15F0AE04F2FAECBD52AD9E3D24C7611319631D05A5B2A"
    "CD0BB97B6CA926C7BEBC48BDBA041D722F74FECAE794E3B98E70A709";

using Output = tessarin::test::ExpandableOutput;

// Presents a block of memory as an opened provider. The callers keep the bytes in a string or
// vector that outlives the Input, and a new Input is made for each call.
struct Input
{
    CBufferDataProvider provider;
    explicit Input(const void* data, size_t size)
    {
        provider.SetBuffer(data, size);
        provider.Open();
    }
};

// Returns the signature as hex text. A failure comes back as "error: " plus the message, which can
// never equal a hex signature, so the caller needs just one comparison.
std::string SignRsaHex(const std::string& data)
{
    const std::string key = kRsaKeyHex;
    Input keyInput(key.data(), key.size()), dataInput(data.data(), data.size());
    Output out;
    char error[1024];
    // The 1 after the output provider asks for hex, as the known answer needs; the timed loop
    // passes 0 there.
    if (!SignRsa(&keyInput.provider, 1, &dataInput.provider, 0, data.size(), &out.provider, 1, error, sizeof error))
        return std::string("error: ") + error;
    return out.Bytes();
}

// PKCS #1 v1.5 signing uses no random input, so a fixed key and message have exactly one right
// signature to compare with.
void CheckKnownAnswer()
{
    if (SignRsaHex(kMessage) != kOpensslSignatureHex) {
        std::fprintf(stderr, "bench_publickey: RSA signature differs from openssl's known answer\n");
        // Ends the whole process, so no timing is reported for a signer that gives wrong results.
        std::exit(1);
    }
}

void BM_SignRsa(benchmark::State& state)
{
    // Stands before the loop, so its cost stays out of the measured time.
    CheckKnownAnswer();
    std::vector<unsigned char> data(static_cast<size_t>(state.range(0)), 0x5A);
    const std::string key = kRsaKeyHex;
    for (auto _ : state) {
        Input keyInput(key.data(), key.size()), dataInput(data.data(), data.size());
        Output out;
        char error[1024];
        benchmark::DoNotOptimize(
            SignRsa(&keyInput.provider, 1, &dataInput.provider, 0, data.size(), &out.provider, 0, error, sizeof error));
    }
    // The product needs 64 bits: 32 iterations of 64 MiB already make 2^31 bytes, one more than a
    // 32-bit int can hold.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SignRsa)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

// The key pair is new on each call, so no stored signature could match; the result is checked by
// verifying it with the public key instead.
void BM_SignEcdsa(benchmark::State& state)
{
    const CryptoPP::OID* curve = nullptr;
    GetCurveOid(13, 0, &curve); // secp256k1
    Output priv, pub;
    char error[1024];
    if (!GenerateKeyPair_Ecdsa_ECP(*curve, nullptr, 0, &priv.provider, &pub.provider, 0, error, sizeof error)) {
        state.SkipWithError(error);
        // Without a key pair there is nothing to sign with, so the function leaves before the
        // loop.
        return;
    }
    const std::string privateKey = priv.Bytes(), publicKey = pub.Bytes();
    std::vector<unsigned char> data(static_cast<size_t>(state.range(0)), 0xA5);
    std::string signature;
    for (auto _ : state) {
        Input keyInput(privateKey.data(), privateKey.size()), dataInput(data.data(), data.size());
        Output out;
        benchmark::DoNotOptimize(Sign_ECDSA_ECP(&keyInput.provider, 0, &dataInput.provider, 0, data.size(),
                                                &out.provider, 0, error, sizeof error));
        // The output ends with the iteration, so its bytes are copied out; after the loop this
        // holds the last signature made.
        signature = out.Bytes();
    }
    Input keyInput(publicKey.data(), publicKey.size()), dataInput(data.data(), data.size()),
        sigInput(signature.data(), signature.size());
    // Runs after timing, over the same data. Any result other than 1 marks the benchmark as
    // failed.
    if (Verify_ECDSA_ECP(&keyInput.provider, 0, &dataInput.provider, 0, data.size(), &sigInput.provider, 0, error,
                         sizeof error) != 1)
        state.SkipWithError("signature does not verify");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SignEcdsa)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
