#pragma once
// Object identifiers understood by the card's user client. A query sends the
// number as selector; a set sends it with OID_SET_FLAG added.
#include "records/NdisTypes.h"

inline constexpr ULONG OID_SET_FLAG = 0x00800000;

inline constexpr ULONG OID_GEN_MEDIA_CONNECT_STATUS = 0x00010114;
inline constexpr ULONG OID_802_3_CURRENT_ADDRESS = 0x01010102;
inline constexpr ULONG OID_802_11_BSSID = 0x0D010101;
inline constexpr ULONG OID_802_11_SSID = 0x0D010102;
inline constexpr ULONG OID_802_11_INFRASTRUCTURE_MODE = 0x0D010108;
inline constexpr ULONG OID_802_11_DISASSOCIATE = 0x0D010115;
inline constexpr ULONG OID_802_11_AUTHENTICATION_MODE = 0x0D010118;
inline constexpr ULONG OID_802_11_BSSID_LIST_SCAN = 0x0D01011A;
inline constexpr ULONG OID_802_11_ENCRYPTION_STATUS = 0x0D01011B;
inline constexpr ULONG OID_802_11_ADD_KEY = 0x0D01011D;
inline constexpr ULONG OID_802_11_REMOVE_KEY = 0x0D01011E;
inline constexpr ULONG OID_802_11_NETWORK_TYPES_SUPPORTED = 0x0D010203;
inline constexpr ULONG OID_802_11_RSSI = 0x0D010206;
inline constexpr ULONG OID_802_11_FRAGMENTATION_THRESHOLD = 0x0D010209;
inline constexpr ULONG OID_802_11_RTS_THRESHOLD = 0x0D01020A;
inline constexpr ULONG OID_802_11_DESIRED_RATES = 0x0D010210;
inline constexpr ULONG OID_802_11_CONFIGURATION = 0x0D010211;
inline constexpr ULONG OID_802_11_POWER_MODE = 0x0D010216;
inline constexpr ULONG OID_802_11_BSSID_LIST = 0x0D010217;
inline constexpr ULONG OID_PRIV_BSSID_LIST_NEXT = 0x0D010218;
inline constexpr ULONG OID_PRIV_PREAMBLE = 0x0D710101;
inline constexpr ULONG OID_PRIV_LINK_STATUS = 0x0D710102;
inline constexpr ULONG OID_PRIV_RADIO = 0x0D710108;
inline constexpr ULONG OID_PRIV_PHY_MODE = 0x0D71010C;
inline constexpr ULONG OID_PRIV_STA_CONFIG = 0x0D710111;
inline constexpr ULONG OID_PRIV_ADD_WPA_KEY = 0x0D710116;
inline constexpr ULONG OID_PRIV_TX_POWER = 0x0D710118;
inline constexpr ULONG OID_PRIV_EEPROM_VERSION = 0x0D710119;

// The scan request is sent through the query path with the flag already added.
inline constexpr ULONG OID_802_11_BSSID_LIST_SCAN_AS_SET = OID_802_11_BSSID_LIST_SCAN | OID_SET_FLAG;

// Answer sizes of the list protocol.
inline constexpr ULONG BSSID_LIST_CHUNK_BYTES = 4096;
inline constexpr ULONG BSSID_LIST_BYTES = 65536;
