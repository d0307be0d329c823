// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/KeyInfo.h"

#include "publickey/KeyConversions.h"
#include "publickey/detail/EngineCommon.h"
#include "publickey/detail/KeyInfoPrinters.h"
#include "publickey/detail/PemCodec.h"

#include <cryptopp/filters.h>
#include <cryptopp/sha.h>

#include <sstream>

using namespace CryptoPP;

namespace tessarin::pk {

namespace {

// One "label value\r\n" line per number, in the library's hex text output (lower case, 'h' suffix).
class KeyText
{
public:
    // The hex flag is set once and stays with the stream, so Line need not repeat it.
    KeyText() { m_stream << std::hex; }

    // Formats through the stream so that any type with a stream operator works, here Integer for
    // prime fields and PolynomialMod2 for binary ones. The value 65537 under "Public Exponent: "
    // becomes "Public Exponent: 10001h" and a line end.
    template <class Value>
    void Line(const char* label, const Value& value)
    {
        m_stream << value;
        m_text += label;
        m_text += m_stream.str();
        m_text += "\r\n";
        // Empties the buffer, or the next line would repeat this number. The following clear()
        // resets only the error state and leaves the hex flag alone.
        m_stream.str(std::string());
        m_stream.clear();
    }

    // Adds no line end; a heading that stands on its own line carries its own, as kBasePoint does.
    void Heading(const char* label) { m_text += label; }
    // For text that is already formatted, such as a finished curve section.
    void Append(const std::string& text) { m_text += text; }
    // Refers to the member. The lambdas that return it deduce std::string, so a copy is made
    // before the local KeyText goes away.
    const std::string& Text() const { return m_text; }

private:
    std::ostringstream m_stream;
    std::string m_text;
};

constexpr const char* kModulusP = "Modulus p: ";
constexpr const char* kCoefficientA = "Coefficient a in y^2 ? x^3 + a*x + b (mod p): ";
constexpr const char* kCoefficientB = "Coefficient b in y^2 ? x^3 + a*x + b (mod p): ";
constexpr const char* kBasePoint = "Base Point (curve generator point G {x, y}):\r\n";
// The coordinate labels are indented to sit under a heading and serve both the base point and the
// public point.
constexpr const char* kX = "    x: ";
constexpr const char* kY = "    y: ";
constexpr const char* kOrder = "Order (how many distinct points are on the curve): ";
constexpr const char* kCofactor = "Cofactor: ";

// Prints the curve for either field, since both curve classes offer the same accessors. It has its
// own guard because it is also called directly for bare parameters; a failure inside it shows as
// an empty string and never as an exception.
template <class EC>
std::string PrintDomain(const DL_GroupParameters_EC<EC>& params, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        const EC& curve = params.GetCurve();
        const typename EC::Point g = params.GetSubgroupGenerator();
        KeyText text;
        // A prime for ECP. For EC2N it is the reduction polynomial, with one bit per coefficient:
        // x^4 + x + 1 would print as 13h.
        text.Line(kModulusP, curve.GetField().GetModulus());
        text.Line(kCoefficientA, curve.GetA());
        text.Line(kCoefficientB, curve.GetB());
        text.Heading(kBasePoint);
        text.Line(kX, g.x);
        text.Line(kY, g.y);
        // This is the order of the base point; multiplied by the cofactor printed next, it gives
        // the number of points on the whole curve.
        text.Line(kOrder, params.GetSubgroupOrder());
        text.Line(kCofactor, params.GetCofactor());
        return text.Text();
    });
}

// A key text is all or nothing: when the curve's part fails, nothing of the key is returned either.
template <class EC, class Key, class KeyLines>
std::string PrintWithDomain(const Key& key, char* errorText, int errorTextSize, KeyLines keyLines)
{
    // The outer guard covers the key's own lines, while PrintDomain catches its own exceptions.
    // Failure of the inner call must therefore be recognised from its results, by the two tests
    // below.
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        DL_GroupParameters_EC<EC> params = key.GetGroupParameters();
        std::string domain = PrintDomain(params, errorText, errorTextSize);
        // Keeps the message PrintDomain left, which says more than the general one below. This
        // relies on errorText being empty after a successful call.
        if (errorText && errorTextSize > 0 && errorText[0])
            return std::string();
        // Catches the failure when the caller gave no error buffer, where the test above can see
        // nothing. The throw ends in the outer guard and becomes an empty result.
        if (domain.empty())
            throw Exception(Exception::OTHER_ERROR, "Key information: curve parameters unavailable");
        KeyText text;
        text.Append(domain);
        // The callback adds the key's lines after the curve, so public and private keys share the
        // same opening section.
        keyLines(text);
        return text.Text();
    });
}

// EC must be named by the caller, as it cannot be deduced from the key type; PublicKey is deduced.
template <class EC, class PublicKey>
std::string PrintPublic(const PublicKey& key, char* errorText, int errorTextSize)
{
    return PrintWithDomain<EC>(key, errorText, errorTextSize, [&](KeyText& text) {
        const typename EC::Point q = key.GetPublicElement();
        text.Heading("Public Point {x, y}:\r\n");
        text.Line(kX, q.x);
        text.Line(kY, q.y);
    });
}

// Prints the private exponent in full and does not derive or show the matching public point.
template <class EC, class PrivateKey>
std::string PrintPrivate(const PrivateKey& key, char* errorText, int errorTextSize)
{
    return PrintWithDomain<EC>(key, errorText, errorTextSize,
                               [&](KeyText& text) { text.Line("Private Number: ", key.GetPrivateExponent()); });
}

// Loads a key in the given encoding and passes it to the printer. An encoding that is not handled,
// for example 3, throws nothing and gives an empty string, so callers can get an empty result
// without an error text from this function.
template <class Key, class Printer>
std::string LoadKeyAndPrint(IDataProvider* keyProvider, int keyEncoding, bool pemForm, Printer printer, char* errorText,
                            int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        Key key;
        bool loaded = false;
        switch (keyEncoding) {
        case KeyEncoding_Der:
        case KeyEncoding_DerHex:
            // Both DER encodings share this path; the comparison becomes the hex flag.
            LoadKey(key, keyProvider, keyEncoding == KeyEncoding_DerHex);
            loaded = true;
            break;
        case KeyEncoding_Pem:
            // The ECGDSA entry points pass false, so PEM gives them an empty result without
            // touching the provider.
            if (pemForm) {
                // Decided at compile time: for a Key with no matching PEM_Load the call is
                // discarded, so this template still compiles for it. A plain if would not do,
                // because both branches would have to compile.
                if constexpr (requires(BufferedTransformation & bt, Key & k) { tessarin::pem::PEM_Load(bt, k); }) {
                    tessarin::pem::LoadPemKey(key, keyProvider);
                    loaded = true;
                }
            }
            break;
        default:
            break;
        }
        // The printer has its own guard and writes to the same error buffer, so its failure also
        // arrives here as an empty string.
        return loaded ? printer(key, errorText, errorTextSize) : std::string();
    });
}

} // namespace

// Needs no curve section, so it builds its text directly.
std::string PrintRsaPublicKey(const RSAFunction& key, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        KeyText text;
        text.Line("Modulus: ", key.GetModulus());
        text.Line("Public Exponent: ", key.GetPublicExponent());
        return text.Text();
    });
}

// Prints the stored values in PKCS #1 order and recomputes none of them. With p = 11, q = 3, e = 3
// and d = 7 the last three lines would hold 7h, 1h and 4h: 7 mod 10, 7 mod 2, and 4 because 3 * 4
// = 12 is 1 mod 11.
std::string PrintRsaPrivateKey(const InvertibleRSAFunction& key, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        KeyText text;
        text.Line("Modulus n=p*q: ", key.GetModulus());
        text.Line("Public Exponent e: ", key.GetPublicExponent());
        text.Line("Private Exponent d: ", key.GetPrivateExponent());
        text.Line("Prime1 p: ", key.GetPrime1());
        text.Line("Prime2 q: ", key.GetPrime2());
        text.Line("Private Exponent1 dP=d mod (p-1): ", key.GetModPrime1PrivateExponent());
        text.Line("Private Exponent2 dQ=d mod (q-1): ", key.GetModPrime2PrivateExponent());
        text.Line("Coefficient qInv=(q^-1) mod p: ", key.GetMultiplicativeInverseOfPrime2ModPrime1());
        return text.Text();
    });
}

// Plain function over the template, so the template itself can stay private to this source.
std::string PrintEcDomainParameters_ECP(const DL_GroupParameters_EC<ECP>& params, char* errorText, int errorTextSize)
{
    return PrintDomain(params, errorText, errorTextSize);
}

std::string PrintEcDomainParameters_EC2N(const DL_GroupParameters_EC<EC2N>& params, char* errorText, int errorTextSize)
{
    return PrintDomain(params, errorText, errorTextSize);
}

// Takes the base class, which lets the generic and the ECGDSA public key types share one printer.
std::string PrintEcPublicKey_ECP(const EcpPublicKeyBase& key, char* errorText, int errorTextSize)
{
    return PrintPublic<ECP>(key, errorText, errorTextSize);
}

std::string PrintEcPublicKey_EC2N(const Ec2nPublicKeyBase& key, char* errorText, int errorTextSize)
{
    return PrintPublic<EC2N>(key, errorText, errorTextSize);
}

// Serves the generic, ECDSA and ECGDSA private keys through their common base, so their texts have
// the same layout.
std::string PrintEcPrivateKey_ECP(const EcpPrivateKeyBase& key, char* errorText, int errorTextSize)
{
    return PrintPrivate<ECP>(key, errorText, errorTextSize);
}

std::string PrintEcPrivateKey_EC2N(const Ec2nPrivateKeyBase& key, char* errorText, int errorTextSize)
{
    return PrintPrivate<EC2N>(key, errorText, errorTextSize);
}

} // namespace tessarin::pk

using namespace tessarin::pk;

// The true argument allows PEM input; the printer is passed as a function and called once the key
// is loaded.
std::string GetKeyInfo_RsaPublicKey(IDataProvider* keyProvider, int keyEncoding, char* errorText, int errorTextSize)
{
    return LoadKeyAndPrint<RSAFunction>(keyProvider, keyEncoding, true, PrintRsaPublicKey, errorText, errorTextSize);
}

std::string GetKeyInfo_RsaPrivateKey(IDataProvider* keyProvider, int keyEncoding, char* errorText, int errorTextSize)
{
    return LoadKeyAndPrint<InvertibleRSAFunction>(keyProvider, keyEncoding, true, PrintRsaPrivateKey, errorText,
                                                  errorTextSize);
}

// The field has to match the key: a binary-field key fails to load here and belongs to the EC2N
// function.
std::string GetKeyInfo_EcPublicKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText, int errorTextSize)
{
    return LoadKeyAndPrint<DL_PublicKey_EC<ECP>>(keyProvider, keyEncoding, true, PrintEcPublicKey_ECP, errorText,
                                                 errorTextSize);
}

std::string GetKeyInfo_EcPublicKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText, int errorTextSize)
{
    return LoadKeyAndPrint<DL_PublicKey_EC<EC2N>>(keyProvider, keyEncoding, true, PrintEcPublicKey_EC2N, errorText,
                                                  errorTextSize);
}

std::string GetKeyInfo_EcPrivateKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText, int errorTextSize)
{
    return LoadKeyAndPrint<DL_PrivateKey_EC<ECP>>(keyProvider, keyEncoding, true, PrintEcPrivateKey_ECP, errorText,
                                                  errorTextSize);
}

std::string GetKeyInfo_EcPrivateKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                         int errorTextSize)
{
    return LoadKeyAndPrint<DL_PrivateKey_EC<EC2N>>(keyProvider, keyEncoding, true, PrintEcPrivateKey_EC2N, errorText,
                                                   errorTextSize);
}

// Only the loading type differs from the generic private key; the same key gives the same text.
std::string GetKeyInfo_EcdsaPrivateKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                           int errorTextSize)
{
    return LoadKeyAndPrint<ECDSA<ECP, SHA1>::PrivateKey>(keyProvider, keyEncoding, true, PrintEcPrivateKey_ECP,
                                                         errorText, errorTextSize);
}

std::string GetKeyInfo_EcdsaPrivateKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                            int errorTextSize)
{
    return LoadKeyAndPrint<ECDSA<EC2N, SHA1>::PrivateKey>(keyProvider, keyEncoding, true, PrintEcPrivateKey_EC2N,
                                                          errorText, errorTextSize);
}

// PEM is switched off for ECGDSA keys, which leaves DER and DER hex as the usable encodings.
std::string GetKeyInfo_EcgdsaPublicKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                           int errorTextSize)
{
    return LoadKeyAndPrint<DL_PublicKey_ECGDSA<ECP>>(keyProvider, keyEncoding, false, PrintEcPublicKey_ECP, errorText,
                                                     errorTextSize);
}

std::string GetKeyInfo_EcgdsaPublicKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                            int errorTextSize)
{
    return LoadKeyAndPrint<DL_PublicKey_ECGDSA<EC2N>>(keyProvider, keyEncoding, false, PrintEcPublicKey_EC2N, errorText,
                                                      errorTextSize);
}

// ECGDSA derives its public point from the inverse of the private number, so the number printed
// here does not pair with a public point in the way an ECDSA one does.
std::string GetKeyInfo_EcgdsaPrivateKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                            int errorTextSize)
{
    return LoadKeyAndPrint<DL_PrivateKey_ECGDSA<ECP>>(keyProvider, keyEncoding, false, PrintEcPrivateKey_ECP, errorText,
                                                      errorTextSize);
}

// Combines the binary-field printer with the ECGDSA rule that PEM yields an empty string.
std::string GetKeyInfo_EcgdsaPrivateKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                             int errorTextSize)
{
    return LoadKeyAndPrint<DL_PrivateKey_ECGDSA<EC2N>>(keyProvider, keyEncoding, false, PrintEcPrivateKey_EC2N,
                                                       errorText, errorTextSize);
}
