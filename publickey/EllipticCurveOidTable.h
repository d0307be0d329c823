// SPDX-License-Identifier: GPL-3.0-or-later
// The named curves of the Elliptic page and their object identifiers, per field.
#pragma once

namespace CryptoPP {
class OID;
}

/** Curves in the GF(2n) column (field 1) and in the GF(p) column (any other field). */
constexpr int kEllipticCurveCountGF2n = 18;
constexpr int kEllipticCurveCountGFp = 20;

/**
 * Looks up the object identifier of a curve by the page's field and curve-list index.
 * @param index position in the field's column; any index outside it (-1: nothing selected) gives entry 0.
 * @param field 1 for GF(2n), any other value for GF(p).
 * @param out receives a pointer to a constant OID in static storage.
 * @return always 1. Thread-safe: the table is built before main and never changed.
 */
int GetCurveOid(int index, int field, const CryptoPP::OID** out);

/** Number of curves of a field's column (field 1: GF(2n), any other value: GF(p)). */
int GetCurveCount(int field);

/** The list text of a curve ("sect113r1", "secp112r1", ...), with the same index rule as GetCurveOid. */
const char* GetCurveName(int index, int field);
