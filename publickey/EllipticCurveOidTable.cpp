// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/EllipticCurveOidTable.h"

#include <cryptopp/oids.h>

namespace {

using namespace CryptoPP;

// Answers lookups of curve names and object identifiers from two constant tables, one for binary
// and one for prime fields. Each lookup goes through Row, which picks the table and turns an index
// outside it into entry 0, so a name and an identifier asked for with the same pair belong to the
// same curve. The position of a row is the index callers use, so reordering rows changes which
// curve a stored index means.
struct CurveRow
{
    // Points to a string literal, so callers of GetCurveName have nothing to free.
    const char* name;
    OID oid;
};

// Built by static initialisers before main and only read afterwards.
const CurveRow kCurvesGF2n[kEllipticCurveCountGF2n] = {
    {"sect113r1", ASN1::sect113r1()}, {"sect113r2", ASN1::sect113r2()}, {"sect131r1", ASN1::sect131r1()},
    {"sect131r2", ASN1::sect131r2()}, {"sect163k1", ASN1::sect163k1()}, {"sect163r1", ASN1::sect163r1()},
    {"sect163r2", ASN1::sect163r2()}, {"sect193r1", ASN1::sect193r1()}, {"sect193r2", ASN1::sect193r2()},
    {"sect233k1", ASN1::sect233k1()}, {"sect233r1", ASN1::sect233r1()}, {"sect239k1", ASN1::sect239k1()},
    {"sect283k1", ASN1::sect283k1()}, {"sect283r1", ASN1::sect283r1()}, {"sect409k1", ASN1::sect409k1()},
    {"sect409r1", ASN1::sect409r1()}, {"sect571k1", ASN1::sect571k1()}, {"sect571r1", ASN1::sect571r1()},
};

// No secp192r1 and no secp256r1 in this list.
const CurveRow kCurvesGFp[kEllipticCurveCountGFp] = {
    {"secp112r1", ASN1::secp112r1()},
    {"secp112r2", ASN1::secp112r2()},
    {"secp128r1", ASN1::secp128r1()},
    {"secp128r2", ASN1::secp128r2()},
    {"secp160r1", ASN1::secp160r1()},
    {"secp160k1", ASN1::secp160k1()},
    {"secp160r2", ASN1::secp160r2()},
    {"brainpoolP160r1", ASN1::brainpoolP160r1()},
    {"secp192k1", ASN1::secp192k1()},
    {"brainpoolP192r1", ASN1::brainpoolP192r1()},
    {"secp224k1", ASN1::secp224k1()},
    {"secp224r1", ASN1::secp224r1()},
    {"brainpoolP224r1", ASN1::brainpoolP224r1()},
    {"secp256k1", ASN1::secp256k1()},
    {"brainpoolP256r1", ASN1::brainpoolP256r1()},
    {"brainpoolP320r1", ASN1::brainpoolP320r1()},
    {"secp384r1", ASN1::secp384r1()},
    {"brainpoolP384r1", ASN1::brainpoolP384r1()},
    {"secp521r1", ASN1::secp521r1()},
    {"brainpoolP512r1", ASN1::brainpoolP512r1()},
};

// Both bounds are tested because index is signed. Index 18 with field 1 is past the 18 binary
// curves and gives sect113r1, while 18 with field 0 gives secp521r1.
const CurveRow& Row(int index, int field)
{
    if (field == 1)
        return (index >= 0 && index < kEllipticCurveCountGF2n) ? kCurvesGF2n[index] : kCurvesGF2n[0];
    return (index >= 0 && index < kEllipticCurveCountGFp) ? kCurvesGFp[index] : kCurvesGFp[0];
}

} // namespace

// A null out is skipped. The result is 1 even when the index fell back to entry 0, so it does not
// prove that the index was in range.
int GetCurveOid(int index, int field, const CryptoPP::OID** out)
{
    if (out)
        *out = &Row(index, field).oid;
    return 1;
}

// These constants also size the arrays: one set higher than the number of rows would leave
// trailing rows with a null name.
int GetCurveCount(int field)
{
    return field == 1 ? kEllipticCurveCountGF2n : kEllipticCurveCountGFp;
}

const char* GetCurveName(int index, int field)
{
    return Row(index, field).name;
}
