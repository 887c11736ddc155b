/*
 * Picks one of a profile's four WEP key blocks by number: 1 to 3 name their own block, and any
 * other number, 0 included, gets the fourth.
 */
#include "pages/survey/ConnectionRequest.h"

ULONG PROFILE_DATA::lWEPKeyLen(int keyNumber) const { return static_cast<ULONG>(WEPKey(keyNumber).size()); }

KeyBlock& PROFILE_DATA::WEPKey(int keyNumber) {
    switch (keyNumber) {
    case 1:
        return pWEPKey1;
    case 2:
        return pWEPKey2;
    case 3:
        return pWEPKey3;
    default:
        return pWEPKey4;
    }
}

const KeyBlock& PROFILE_DATA::WEPKey(int keyNumber) const {
    switch (keyNumber) {
    case 1:
        return pWEPKey1;
    case 2:
        return pWEPKey2;
    case 3:
        return pWEPKey3;
    default:
        return pWEPKey4;
    }
}
