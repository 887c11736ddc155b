/*
 * Finds the WEP block for a key number in one switch; the writable overload goes through the const
 * one, so both pick the same block.
 */
#include "joining/ConnectionRequest.h"

#include <utility>

ULONG PROFILE_DATA::lWEPKeyLen(int keyNumber) const { return static_cast<ULONG>(WEPKey(keyNumber).size()); }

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

KeyBlock& PROFILE_DATA::WEPKey(int keyNumber) {
    return const_cast<KeyBlock&>(std::as_const(*this).WEPKey(keyNumber));
}
