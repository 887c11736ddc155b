/*
 * Lays out the driver's binary records as plain structs, where field order, padding and 32-bit
 * enumerations fix the place of each byte. A record that ends in a short array is only the head of
 * a longer block, whose real size comes from its length or count field and not from sizeof. The
 * constants size such blocks, and the assertions at the end tie structs and constants to fixed
 * offsets, so a field and its checks must change together.
 */
#pragma once
// The fixed-layout records that cross to the driver. Each layout is checked
// below field by field, so a slip shows up at compile time. Records are moved in
// and out of byte buffers only through RecordIo.h.
#include <cstddef>
#include <type_traits>

#include "records/NdisTypes.h"

// ---- enumerations, each travelling as a 32-bit integer ----

enum NDIS_MEDIA_STATE : ULONG { NdisMediaStateConnected = 0, NdisMediaStateDisconnected = 1 };

// The Max value is one past the last type: a bound for range checks, not a type to send.
enum NDIS_802_11_NETWORK_TYPE : ULONG {
    Ndis802_11FH = 0,
    Ndis802_11DS = 1,
    Ndis802_11OFDM5 = 2,
    Ndis802_11OFDM24 = 3,
    Ndis802_11NetworkTypeMax = 4,
};

enum NDIS_802_11_NETWORK_INFRASTRUCTURE : ULONG {
    Ndis802_11IBSS = 0,
    Ndis802_11Infrastructure = 1,
    Ndis802_11AutoUnknown = 2,
    Ndis802_11InfrastructureMax = 3,
};

enum NDIS_802_11_AUTHENTICATION_MODE : ULONG {
    Ndis802_11AuthModeOpen = 0,
    Ndis802_11AuthModeShared = 1,
    Ndis802_11AuthModeAutoSwitch = 2,
    Ndis802_11AuthModeWPA = 3,
    Ndis802_11AuthModeWPAPSK = 4,
    Ndis802_11AuthModeWPANone = 5,
    Ndis802_11AuthModeMax = 6,
};

// The older WEP names and the Encryption1 names share values: 0 is both WEPEnabled and
// Encryption1Enabled. A switch can therefore list only one name of each pair, or it won't compile.
enum NDIS_802_11_WEP_STATUS : ULONG {
    Ndis802_11WEPEnabled = 0,
    Ndis802_11Encryption1Enabled = Ndis802_11WEPEnabled,
    Ndis802_11WEPDisabled = 1,
    Ndis802_11EncryptionDisabled = Ndis802_11WEPDisabled,
    Ndis802_11WEPKeyAbsent = 2,
    Ndis802_11Encryption1KeyAbsent = Ndis802_11WEPKeyAbsent,
    Ndis802_11WEPNotSupported = 3,
    Ndis802_11EncryptionNotSupported = Ndis802_11WEPNotSupported,
    Ndis802_11Encryption2Enabled = 4,
    Ndis802_11Encryption2KeyAbsent = 5,
    Ndis802_11Encryption3Enabled = 6,
    Ndis802_11Encryption3KeyAbsent = 7,
};
using NDIS_802_11_ENCRYPTION_STATUS = NDIS_802_11_WEP_STATUS;

// PowerModeMax (3) is the bound, while PowerModeMAX_PSP (1) is a real mode; the two are easy to
// mix up.
enum NDIS_802_11_POWER_MODE : ULONG {
    Ndis802_11PowerModeCAM = 0,
    Ndis802_11PowerModeMAX_PSP = 1,
    Ndis802_11PowerModeFast_PSP = 2,
    Ndis802_11PowerModeMax = 3,
};

enum QW_802_11_PHY_MODE : ULONG { PHY_11BG_MIXED = 0, PHY_11B = 1, PHY_11A = 2, PHY_11ABG_MIXED = 3 };

enum QW_802_11_PREAMBLE : ULONG {
    Qw802_11PreambleLong = 0,
    Qw802_11PreambleShort = 1,
    Qw802_11PreambleAuto = 2,
};

// ---- records ----

using NDIS_802_11_MAC_ADDRESS = UCHAR[6];
using NDIS_802_11_RATES = UCHAR[8];

// SsidLength tells how many of the 32 bytes count. A full 32-byte name leaves no room for a
// terminating zero, so Ssid must not be read as a C string.
struct NDIS_802_11_SSID {
    ULONG SsidLength;
    UCHAR Ssid[32];
};

struct NDIS_802_11_CONFIGURATION_FH {
    ULONG Length;
    ULONG HopPattern;
    ULONG HopSet;
    ULONG DwellTime;
};

// Four 4-byte fields and the 16-byte FHConfig make 32 bytes, which carries a scan entry from
// offset 60 to 92.
struct NDIS_802_11_CONFIGURATION {
    ULONG Length;
    ULONG BeaconPeriod;
    ULONG ATIMWindow;
    ULONG DSConfig;
    NDIS_802_11_CONFIGURATION_FH FHConfig;
};

// IEs marks only where the elements begin. They run on past the struct, and Length covers the
// whole entry, so sizeof (120) is neither the fixed part (116) nor the distance to the next entry.
// Rssi is signed because signal strength in dBm is normally negative.
struct NDIS_WLAN_BSSID_EX {
    ULONG Length;
    UCHAR MacAddress[6];
    UCHAR Reserved[2];
    NDIS_802_11_SSID Ssid;
    ULONG Privacy;
    LONG Rssi;
    NDIS_802_11_NETWORK_TYPE NetworkTypeInUse;
    NDIS_802_11_CONFIGURATION Configuration;
    NDIS_802_11_NETWORK_INFRASTRUCTURE InfrastructureMode;
    UCHAR SupportedRates[16];
    ULONG IELength;
    UCHAR IEs[4];
};

// The part of an entry that precedes its information elements.
inline constexpr std::size_t NDIS_WLAN_BSSID_EX_FIXED_BYTES = 116;

// Entries vary in length, so indexing Bssid beyond 0 would land at the wrong byte; BssidListCursor
// steps by each entry's Length instead.
struct NDIS_802_11_BSSID_LIST_EX {
    ULONG NumberOfItems;
    NDIS_WLAN_BSSID_EX Bssid[1];
};

// Eight bytes read either as two halves or one 64-bit value; kept 4-aligned so
// that it sits at offset 20 of the key record.
struct LARGE_INTEGER {
    // The low half comes first, as in a little-endian 64-bit value. A plain 64-bit member could
    // demand 8-byte alignment and push KeyRSC from offset 20 to 24.
    ULONG LowPart;
    LONG HighPart;
};

// KeyMaterial is the start of the key, which runs on for KeyLength bytes from offset 28. Alignment
// fills the two bytes between the end of BSSID at 18 and KeyRSC at 20.
struct NDIS_802_11_KEY {
    ULONG Length;
    ULONG KeyIndex;
    ULONG KeyLength;
    UCHAR BSSID[6];
    UCHAR Alignment[2];
    LARGE_INTEGER KeyRSC;
    UCHAR KeyMaterial[4];
};

// Every builder sends KeyLength + 39 bytes: the fixed 28 bytes, the key, and 11
// zero bytes after it.
inline constexpr ULONG NDIS_802_11_KEY_FIXED_BYTES = 28;
// A 13-byte key gives 13 + 39 = 52 bytes: 28 fixed, 13 of key and 11 zeros.
inline constexpr ULONG NDIS_802_11_KEY_LENGTH_OVERHEAD = 39;
// The top bit of KeyIndex is a flag beside the index itself: 0x80000001 is key 1, marked for
// transmit.
inline constexpr ULONG KEY_INDEX_TRANSMIT = 0x80000000;
inline constexpr ULONG WPA_KEY_MATERIAL_BYTES = 32;
// 32 + 39 = 71 bytes.
inline constexpr ULONG WPA_KEY_RECORD_BYTES = WPA_KEY_MATERIAL_BYTES + NDIS_802_11_KEY_LENGTH_OVERHEAD;

struct NDIS_802_11_REMOVE_KEY {
    ULONG Length;
    ULONG KeyIndex;
    UCHAR BSSID[6];
    UCHAR Alignment[2];
};

// NetworkType stands for NumberOfItems values from offset 4 on, so four of them need 4 + 4 * 4 =
// 20 bytes.
struct NDIS_802_11_NETWORK_TYPE_LIST {
    ULONG NumberOfItems;
    NDIS_802_11_NETWORK_TYPE NetworkType[1];
};

// The query buffer for the supported types holds room for four of them.
inline constexpr ULONG NETWORK_TYPE_LIST_QUERY_BYTES = 20;

// These 12 bytes open an entry's IEs, so its first element starts at 116 + 12 = 128 from the start
// of the entry.
struct NDIS_802_11_FIXED_IEs {
    UCHAR Timestamp[8];
    USHORT BeaconInterval;
    USHORT Capabilities;
};

// An element takes Length + 2 bytes, so one with Length 5 is 7 bytes long. sizeof is no guide to
// where the next one starts.
struct NDIS_802_11_VARIABLE_IEs {
    UCHAR ElementID;
    UCHAR Length;
    UCHAR data[1];
};

// The switches are ULONG and not BOOL, which is a single byte here and would break the 4-byte
// spacing.
struct QW_802_11_STA_CONFIG {
    ULONG EnableTxBurst;
    ULONG EnableTurboRate;
    ULONG UseBGProtection;
    ULONG UseShortSlotTime;
    ULONG UseOfdmRatesIn11gAdhoc;
    ULONG HwRadioStatus;
    ULONG Rsv1;
    ULONG SystemErrorBitmap;
};

struct QW_802_11_LINK_STATUS {
    ULONG CurrTxRate;
    ULONG ChannelQuality;
    ULONG TxByteCount;
    ULONG RxByteCount;
};

// ---- layout checks ----

#define QW_CHECK_FIELD(record, field, offset) \
    static_assert(offsetof(record, field) == (offset), #record "." #field " offset")

// The offsets below rest on these widths. On many 64-bit systems unsigned long has 8 bytes, and a
// ULONG built on it would shift the fields after it.
static_assert(sizeof(ULONG) == 4 && sizeof(LONG) == 4 && sizeof(USHORT) == 2 && sizeof(BOOL) == 1);
// The ULONG base in each enumeration keeps it at 4 bytes; without it the compiler may choose the
// width.
static_assert(sizeof(NDIS_MEDIA_STATE) == 4 && sizeof(NDIS_802_11_NETWORK_TYPE) == 4);
static_assert(sizeof(NDIS_802_11_NETWORK_INFRASTRUCTURE) == 4 && sizeof(NDIS_802_11_AUTHENTICATION_MODE) == 4);
static_assert(sizeof(NDIS_802_11_WEP_STATUS) == 4 && sizeof(NDIS_802_11_POWER_MODE) == 4);
static_assert(sizeof(QW_802_11_PHY_MODE) == 4 && sizeof(QW_802_11_PREAMBLE) == 4);

static_assert(sizeof(NDIS_802_11_SSID) == 36);
QW_CHECK_FIELD(NDIS_802_11_SSID, SsidLength, 0);
QW_CHECK_FIELD(NDIS_802_11_SSID, Ssid, 4);

// Sizes are checked beside offsets, since offsets alone miss a field added at the end.
static_assert(sizeof(NDIS_802_11_CONFIGURATION_FH) == 16);
static_assert(sizeof(NDIS_802_11_CONFIGURATION) == 32);
QW_CHECK_FIELD(NDIS_802_11_CONFIGURATION, Length, 0);
QW_CHECK_FIELD(NDIS_802_11_CONFIGURATION, BeaconPeriod, 4);
QW_CHECK_FIELD(NDIS_802_11_CONFIGURATION, ATIMWindow, 8);
QW_CHECK_FIELD(NDIS_802_11_CONFIGURATION, DSConfig, 12);
QW_CHECK_FIELD(NDIS_802_11_CONFIGURATION, FHConfig, 16);
QW_CHECK_FIELD(NDIS_802_11_CONFIGURATION_FH, HopPattern, 4);
QW_CHECK_FIELD(NDIS_802_11_CONFIGURATION_FH, HopSet, 8);
QW_CHECK_FIELD(NDIS_802_11_CONFIGURATION_FH, DwellTime, 12);

static_assert(sizeof(NDIS_WLAN_BSSID_EX) == 120);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, Length, 0);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, MacAddress, 4);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, Reserved, 10);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, Ssid, 12);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, Privacy, 48);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, Rssi, 52);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, NetworkTypeInUse, 56);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, Configuration, 60);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, InfrastructureMode, 92);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, SupportedRates, 96);
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, IELength, 112);
// The fixed size is written by hand, and BssidListCursor copies that many bytes, so it is tied to
// the real offset here.
QW_CHECK_FIELD(NDIS_WLAN_BSSID_EX, IEs, NDIS_WLAN_BSSID_EX_FIXED_BYTES);

QW_CHECK_FIELD(NDIS_802_11_BSSID_LIST_EX, NumberOfItems, 0);
// The first entry follows the count directly, which is the 4 bytes BssidListCursor skips as its
// header.
QW_CHECK_FIELD(NDIS_802_11_BSSID_LIST_EX, Bssid, 4);

static_assert(sizeof(LARGE_INTEGER) == 8);
static_assert(sizeof(NDIS_802_11_KEY) == 32);
QW_CHECK_FIELD(NDIS_802_11_KEY, Length, 0);
QW_CHECK_FIELD(NDIS_802_11_KEY, KeyIndex, 4);
QW_CHECK_FIELD(NDIS_802_11_KEY, KeyLength, 8);
QW_CHECK_FIELD(NDIS_802_11_KEY, BSSID, 12);
QW_CHECK_FIELD(NDIS_802_11_KEY, Alignment, 18);
QW_CHECK_FIELD(NDIS_802_11_KEY, KeyRSC, 20);
// Ties the hand-written 28 to the place where the key bytes begin.
QW_CHECK_FIELD(NDIS_802_11_KEY, KeyMaterial, NDIS_802_11_KEY_FIXED_BYTES);

static_assert(sizeof(NDIS_802_11_REMOVE_KEY) == 16);
QW_CHECK_FIELD(NDIS_802_11_REMOVE_KEY, Length, 0);
QW_CHECK_FIELD(NDIS_802_11_REMOVE_KEY, KeyIndex, 4);
QW_CHECK_FIELD(NDIS_802_11_REMOVE_KEY, BSSID, 8);
QW_CHECK_FIELD(NDIS_802_11_REMOVE_KEY, Alignment, 14);

QW_CHECK_FIELD(NDIS_802_11_NETWORK_TYPE_LIST, NumberOfItems, 0);
QW_CHECK_FIELD(NDIS_802_11_NETWORK_TYPE_LIST, NetworkType, 4);

static_assert(sizeof(NDIS_802_11_FIXED_IEs) == 12);
QW_CHECK_FIELD(NDIS_802_11_FIXED_IEs, BeaconInterval, 8);
QW_CHECK_FIELD(NDIS_802_11_FIXED_IEs, Capabilities, 10);
QW_CHECK_FIELD(NDIS_802_11_VARIABLE_IEs, Length, 1);
// Single-byte members leave no padding, so id, length and data sit side by side as ElementCursor
// reads them.
QW_CHECK_FIELD(NDIS_802_11_VARIABLE_IEs, data, 2);

static_assert(sizeof(QW_802_11_STA_CONFIG) == 32);
QW_CHECK_FIELD(QW_802_11_STA_CONFIG, EnableTxBurst, 0);
QW_CHECK_FIELD(QW_802_11_STA_CONFIG, EnableTurboRate, 4);
QW_CHECK_FIELD(QW_802_11_STA_CONFIG, UseBGProtection, 8);
QW_CHECK_FIELD(QW_802_11_STA_CONFIG, UseShortSlotTime, 12);
QW_CHECK_FIELD(QW_802_11_STA_CONFIG, UseOfdmRatesIn11gAdhoc, 16);
QW_CHECK_FIELD(QW_802_11_STA_CONFIG, HwRadioStatus, 20);
QW_CHECK_FIELD(QW_802_11_STA_CONFIG, Rsv1, 24);
QW_CHECK_FIELD(QW_802_11_STA_CONFIG, SystemErrorBitmap, 28);

static_assert(sizeof(QW_802_11_LINK_STATUS) == 16);
QW_CHECK_FIELD(QW_802_11_LINK_STATUS, CurrTxRate, 0);
QW_CHECK_FIELD(QW_802_11_LINK_STATUS, ChannelQuality, 4);
QW_CHECK_FIELD(QW_802_11_LINK_STATUS, TxByteCount, 8);
QW_CHECK_FIELD(QW_802_11_LINK_STATUS, RxByteCount, 12);

#undef QW_CHECK_FIELD

// Copying raw bytes into a record, as BssidListCursor::next() does, is defined only for trivially
// copyable types. A virtual method or a hand-written copy constructor would stop the build here.
static_assert(std::is_trivially_copyable_v<NDIS_WLAN_BSSID_EX> && std::is_trivially_copyable_v<NDIS_802_11_KEY>);
