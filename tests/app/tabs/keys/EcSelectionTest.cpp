// SPDX-License-Identifier: GPL-3.0-or-later
// The algorithm list's order, the key-file tag and which engine call a selection reaches.
#include "app/tabs/keys/EcSelection.h"
#include "data/CExpandableBufferDataProvider.h"

#include <gtest/gtest.h>

namespace {

// Checks EcSelection on its own, without a window: from list index to algorithm, from selection to
// file tag, and from selection to engine call. A selection is a small set of values (algorithm,
// field, curve, curve name) that the calls read when they run, so the tests assign the values
// first and call afterwards. The numeric calls answer 1 for success and 0 otherwise, with a
// caller-owned text buffer for errors. Keys and data travel in buffer providers, where the output
// of one call is the input of the next. The tests share no state.
TEST(EcSelection, AlgorithmListOrderIsNotTheEngineOrder)
{
    EXPECT_EQ(MapComboIndexToEcAlgorithmId(0), EcAlgorithm_ECIES);
    EXPECT_EQ(MapComboIndexToEcAlgorithmId(1), EcAlgorithm_ECDSA);
    EXPECT_EQ(MapComboIndexToEcAlgorithmId(2), EcAlgorithm_ECGDSA);
    EXPECT_EQ(MapComboIndexToEcAlgorithmId(3), EcAlgorithm_ECNR);
    EXPECT_EQ(MapComboIndexToEcAlgorithmId(4), EcAlgorithm_Ed25519);
    // Qt reports -1 for a combo box without a selection, and 9 lies past the five entries. Both
    // fall back to ECIES instead of an invalid id.
    EXPECT_EQ(MapComboIndexToEcAlgorithmId(-1), EcAlgorithm_ECIES);
    EXPECT_EQ(MapComboIndexToEcAlgorithmId(9), EcAlgorithm_ECIES);
}

TEST(EcSelection, KeyFileTag)
{
    struct Case
    {
        EcAlgorithmId algorithm;
        // 0 becomes "P" in the tag and 1 becomes "2N". The 7 below has no name, so its part stays
        // empty and the two dashes meet: "ECDSA--secp112r1".
        int field;
        const char* curve;
        const char* tag;
    };
    // The last row carries a field and a curve on purpose: the ed25519 tag ignores both, so values
    // left from another algorithm cannot leak into a file name.
    const Case cases[] = {
        {EcAlgorithm_ECDSA, 0, "secp256k1", "ECDSA-P-secp256k1"},
        {EcAlgorithm_ECIES, 1, "sect283k1", "ECIES-2N-sect283k1"},
        {EcAlgorithm_ECNR, 1, "sect409k1", "ECNR-2N-sect409k1"},
        {EcAlgorithm_ECGDSA, 0, "brainpoolP256r1", "ECGDSA-P-brainpoolP256r1"},
        {EcAlgorithm_ECDSA, 7, "secp112r1", "ECDSA--secp112r1"},
        {EcAlgorithm_Ed25519, 1, "sect409k1", "ed25519"},
    };
    for (const Case& c : cases) {
        EcSelection selection;
        selection.algorithm = c.algorithm;
        selection.field = c.field;
        selection.curveName = c.curve;
        EXPECT_EQ(selection.BuildKeyFileTag(), c.tag);
    }
}

// A combination without an engine call returns 0 and leaves the error text as it was.
TEST(EcSelection, CombinationsWithoutAnOperationReturnZeroSilently)
{
    CExpandableBufferDataProvider a, b;
    // One buffer serves all the calls below and is compared once at the end, so a write by any of
    // them fails the test.
    char error[EcSelection::kErrorTextSize] = "untouched";
    EcSelection ecgdsa;
    ecgdsa.algorithm = EcAlgorithm_ECGDSA;
    EXPECT_EQ(ecgdsa.ConvertPublicKeyDerToPem(&a, 0, &b, error), 0);
    EXPECT_EQ(ecgdsa.ConvertPrivateKeyPemToDer(&a, &b, 0, error), 0);
    EXPECT_EQ(ecgdsa.EncryptData(&a, 0, nullptr, 0, &a, 0, 0, &b, 0, error), 0);
    EcSelection ecies;
    // No algorithm was assigned, so this rests on a default-constructed selection being one that
    // cannot sign.
    EXPECT_EQ(ecies.SignData(&a, 0, &a, 0, 0, &b, 0, error), 0);
    EcSelection ed25519;
    ed25519.algorithm = EcAlgorithm_Ed25519;
    EXPECT_EQ(ed25519.ConvertPublicKeyDerToPem(&a, 0, &b, error), 0);
    // This call returns text, so the empty string takes the place of 0.
    EXPECT_EQ(ed25519.GetPublicKeyInfo(&a, 0, error), "");
    // The tag of ed25519 ignores the field, but signing does not: a value other than 0 or 1
    // reaches no engine.
    ed25519.field = 5;
    EXPECT_EQ(ed25519.SignData(&a, 0, &a, 0, 0, &b, 0, error), 0);
    EcSelection badField;
    badField.algorithm = EcAlgorithm_ECDSA;
    badField.field = 2;
    EXPECT_EQ(badField.GenerateKeyPair(nullptr, 0, &a, &b, 0, error), 0);
    EXPECT_STREQ(error, "untouched");
}

// Every algorithm and field reaches its engine: keys made through the selection sign and verify (or
// encrypt and decrypt) through it.
TEST(EcSelection, EachSelectionRoundTripsThroughItsEngineCalls)
{
    struct Case
    {
        EcAlgorithmId algorithm;
        int field;
        int curve;
    };
    const Case cases[] = {{EcAlgorithm_ECDSA, 0, 13}, {EcAlgorithm_ECDSA, 1, 4}, {EcAlgorithm_ECGDSA, 0, 0},
                          {EcAlgorithm_ECGDSA, 1, 0}, {EcAlgorithm_ECNR, 0, 1},  {EcAlgorithm_ECNR, 1, 1},
                          {EcAlgorithm_ECIES, 0, 2},  {EcAlgorithm_ECIES, 1, 2}, {EcAlgorithm_Ed25519, 1, 0}};
    const std::string message = "The quick brown fox";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.algorithm) + "/" + std::to_string(c.field));
        EcSelection selection;
        selection.algorithm = c.algorithm;
        selection.field = c.field;
        selection.curve = c.curve;
        char error[EcSelection::kErrorTextSize] = {};
        CExpandableBufferDataProvider privateKey, publicKey, data, output;
        // These three receive output, so they need room and write access before they are opened.
        // The data provider gets its bytes by SetBufferCopy instead.
        for (auto* p : {&privateKey, &publicKey, &output}) {
            p->Reset(4096);
            p->SetWritable(1);
            p->Open();
        }
        data.SetBufferCopy(message.data(), message.size());
        data.Open();
        ASSERT_EQ(selection.GenerateKeyPair(nullptr, 0, &privateKey, &publicKey, 0, error), 1) << error;
        if (c.algorithm == EcAlgorithm_ECIES) {
            ASSERT_EQ(selection.EncryptData(&publicKey, 0, nullptr, 0, &data, 0, data.GetSize(), &output, 0, error), 1)
                << error;
            CExpandableBufferDataProvider plain;
            plain.Reset(4096);
            plain.SetWritable(1);
            plain.Open();
            ASSERT_EQ(selection.DecryptData(&privateKey, 0, &output, 0, output.GetSize(), &plain, 0, error), 1)
                << error;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.GetBuffer()), plain.GetSize()), message);
        } else {
            ASSERT_EQ(selection.SignData(&privateKey, 0, &data, 0, data.GetSize(), &output, 0, error), 1) << error;
            EXPECT_EQ(selection.VerifyData(&publicKey, 0, &data, 0, data.GetSize(), &output, 0, error), 1) << error;
            // The same signature over 18 of the 19 bytes must fail; otherwise a VerifyData that
            // answered 1 to everything would pass.
            EXPECT_EQ(selection.VerifyData(&publicKey, 0, &data, 0, data.GetSize() - 1, &output, 0, error), 0);
        }
        if (c.algorithm != EcAlgorithm_Ed25519) {
            EXPECT_NE(selection.GetPublicKeyInfo(&publicKey, 0, error), "") << error;
        }
    }
}

} // namespace
