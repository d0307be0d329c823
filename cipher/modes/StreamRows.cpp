// SPDX-License-Identifier: GPL-3.0-or-later
// The stream rows: one plain operation each, keyed with or without IV.
#include "cipher/modes/CipherOperations.h"

#include <cryptopp/algparam.h>
#include <cryptopp/argnames.h>
#include <cryptopp/chacha.h>
#include <cryptopp/hc128.h>
#include <cryptopp/hc256.h>
#include <cryptopp/panama.h>
#include <cryptopp/rabbit.h>
#include <cryptopp/salsa.h>
#include <cryptopp/seal.h>
#include <cryptopp/sosemanuk.h>
#include <cryptopp/wake.h>

namespace {

/** ChaCha with its round count fixed by the row: the library reads it only from the keying parameters. */
template <int Rounds>
class ChaChaRoundsEncryption : public CryptoPP::ChaCha::Encryption
{
protected:
    // The library's SetKey ends in this virtual call, so the round count is added on every keying
    // without the caller passing it.
    void UncheckedSetKey(const CryptoPP::byte* key, unsigned int length,
                         const CryptoPP::NameValuePairs& params) override
    {
        // The false lets the parameter go unread; with true, its destructor would throw if nothing
        // had asked for the value.
        const CryptoPP::AlgorithmParameters rounds = CryptoPP::MakeParameters(CryptoPP::Name::Rounds(), Rounds, false);
        // The combined pairs are searched in order, so the row's count wins over one in params,
        // while other values such as the IV are still found there.
        CryptoPP::ChaCha::Encryption::UncheckedSetKey(key, length, CryptoPP::CombinedNameValuePairs(rounds, params));
    }
};

// Gives ProcessStreamOperation the two class names it looks up. One class serves both, since XOR
// with the same keystream enciphers and deciphers.
template <int Rounds>
struct ChaChaRounds
{
    using Encryption = ChaChaRoundsEncryption<Rounds>;
    using Decryption = Encryption;
};

} // namespace

// The last column reaches useIV only through the ProcessCipher_ entry; a direct caller of
// ProcessStreamCipher_ passes its own value.
TESSARIN_DEFINE_STREAM_CIPHER(ChaCha8, ChaChaRounds<8>, 1)
TESSARIN_DEFINE_STREAM_CIPHER(ChaCha12, ChaChaRounds<12>, 1)
TESSARIN_DEFINE_STREAM_CIPHER(ChaCha20, ChaChaRounds<20>, 1)
TESSARIN_DEFINE_STREAM_CIPHER(Salsa20, CryptoPP::Salsa20, 1)
TESSARIN_DEFINE_STREAM_CIPHER(XSalsa20, CryptoPP::XSalsa20, 1)
TESSARIN_DEFINE_STREAM_CIPHER(Panama_LittleEndian, CryptoPP::PanamaCipher<CryptoPP::LittleEndian>, 1)
TESSARIN_DEFINE_STREAM_CIPHER(Panama_BigEndian, CryptoPP::PanamaCipher<CryptoPP::BigEndian>, 1)
TESSARIN_DEFINE_STREAM_CIPHER(SEAL_LittleEndian, CryptoPP::SEAL<CryptoPP::LittleEndian>, 1)
TESSARIN_DEFINE_STREAM_CIPHER(SEAL_BigEndian, CryptoPP::SEAL<CryptoPP::BigEndian>, 1)
TESSARIN_DEFINE_STREAM_CIPHER(WAKE_OFB_LittleEndian, CryptoPP::WAKE_OFB<CryptoPP::LittleEndian>, 0)
TESSARIN_DEFINE_STREAM_CIPHER(WAKE_OFB_BigEndian, CryptoPP::WAKE_OFB<CryptoPP::BigEndian>, 0)
TESSARIN_DEFINE_STREAM_CIPHER(ChaCha_IETF, CryptoPP::ChaChaTLS, 1)
TESSARIN_DEFINE_STREAM_CIPHER(XChaCha20, CryptoPP::XChaCha20, 1)
TESSARIN_DEFINE_STREAM_CIPHER(HC_128, CryptoPP::HC128, 1)
TESSARIN_DEFINE_STREAM_CIPHER(HC_256, CryptoPP::HC256, 1)
TESSARIN_DEFINE_STREAM_CIPHER(Sosemanuk, CryptoPP::Sosemanuk, 1)

int ProcessStreamCipher_Rabbit(TESSARIN_PLAIN_OPERATION_PARAMS)
{
    return tessarin::cipher::ProcessStreamOperation<CryptoPP::Rabbit, true>(TESSARIN_PLAIN_ARGS);
}

int ProcessStreamCipher_RabbitWithIV(TESSARIN_PLAIN_OPERATION_PARAMS)
{
    // Rabbit's IV setup steps the state further even for an IV of zeros, so this keystream differs
    // from plain Rabbit's under the same key. Data must be deciphered by the variant that
    // enciphered it.
    return tessarin::cipher::ProcessStreamOperation<CryptoPP::RabbitWithIV, true>(TESSARIN_PLAIN_ARGS);
}

// Without an IV the row runs the cipher that takes none; any IV given, even all zeros, selects the IV variant.
int ProcessCipher_Rabbit(TESSARIN_STREAM_ENTRY_PARAMS)
{
    // Only the length decides, not the IV's bytes or its pointer: eight zero bytes take this
    // branch.
    if (ivLength != 0) {
        return ProcessStreamCipher_RabbitWithIV(input, start, size, output, key, keyLength, 1, iv, ivLength, padding,
                                                direction, errorText, errorTextSize);
    }
    return ProcessStreamCipher_Rabbit(input, start, size, output, key, keyLength, 0, iv, ivLength, padding, direction,
                                      errorText, errorTextSize);
}
