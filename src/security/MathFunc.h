#pragma once
// Hexadecimal text to bytes, SHA-1, HMAC-SHA1 and the WPA passphrase-to-key
// mapping (PBKDF2 with HMAC-SHA1, the SSID as salt, 4096 iterations).
//
// Plain functions without state. They allocate nothing: every work area lives on
// the stack and is wiped before returning. Text lengths are byte counts of the
// text's 8-bit form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "records/NdisTypes.h"

// ---- hexadecimal text -------------------------------------------------------

// The value 0 to 15 of one hexadecimal digit (either case), 255 for anything else.
UCHAR BtoH(char ch);

// Fills `dest` from pairs of characters of `src`, high digit first. Characters
// are not checked: a bad high digit contributes 0xF0, a bad low one adds 0xFF,
// modulo 256. Positions past the end of `src` read as NUL (itself a bad digit),
// so a short text never leads to a read past its end. No terminator is written.
void AtoH(std::span<const char> src, std::span<UCHAR> dest);
// The C-string form: `src` is read up to its terminator at most; `destlen` is the
// number of output bytes. Nothing is written when `destlen` is 0 or less.
void AtoH(const char* src, UCHAR* dest, int destlen);

// ---- SHA-1 ------------------------------------------------------------------

struct A_SHA_CTX {
    std::array<std::uint32_t, 5> H;   // chaining value
    std::array<std::uint32_t, 80> W;  // W[0..15] collect the block, big-endian; the rest is schedule room
    std::int32_t lenW;                // bytes already in the current block, 0 to 63
    std::uint32_t sizeHi;             // message length in bits so far, high word
    std::uint32_t sizeLo;             //   and low word
};

inline constexpr std::size_t A_SHA_DIGEST_LEN = 20;

void A_SHAInit(A_SHA_CTX* ctx);
// A `len` of 0 or less adds nothing.
void A_SHAUpdate(A_SHA_CTX* ctx, const UCHAR* dataIn, int len);
void A_SHAUpdate(A_SHA_CTX& ctx, std::span<const UCHAR> dataIn);
// Writes the 20-byte digest and leaves the context as freshly initialised, so the
// next message needs no A_SHAInit.
void A_SHAFinal(A_SHA_CTX* ctx, UCHAR* hashout);
void A_SHAFinal(A_SHA_CTX& ctx, std::span<UCHAR, A_SHA_DIGEST_LEN> hashout);

// ---- HMAC-SHA1 --------------------------------------------------------------

// HMAC with a 64-byte block; a key longer than 64 bytes is replaced by its digest.
void hmac_sha1(std::span<const UCHAR> text, std::span<const UCHAR> key, std::span<UCHAR, A_SHA_DIGEST_LEN> digest);
// Negative lengths count as 0.
void hmac_sha1(const UCHAR* text, int text_len, const UCHAR* key, int key_len, UCHAR* digest);

// ---- passphrase to key ------------------------------------------------------

inline constexpr int kPskIterations = 4096;
inline constexpr std::size_t kMaxPassphraseLength = 63;
inline constexpr std::size_t kMaxSsidLength = 32;
inline constexpr std::size_t kPasswordHashOutputLength = 40;  // blocks T1 and T2
inline constexpr std::size_t kPreSharedKeyLength = 32;

// One PBKDF2-HMAC-SHA1 block: U1 ^ U2 ^ ... ^ U`iterations` with block index
// `count`. Every passphrase character must be 32 to 126; on the first one that is
// not, "Password error!!\n" is written (whatever the debug switch says) and the
// block is left unwritten. Returns whether the block was written; it is also not
// written for an SSID over 32 bytes or fewer than 1 iteration.
bool F(std::span<const char> password, std::span<const UCHAR> ssid, int iterations, std::uint32_t count,
       std::span<UCHAR, A_SHA_DIGEST_LEN> output);
bool F(const char* password, const UCHAR* ssid, int ssidlength, int iterations, int count, UCHAR* output);

// Blocks 1 and 2 with 4096 iterations into the 40 output bytes; the first 32 are
// the 802.11i pre-shared key. Returns 0, output untouched, for a passphrase over
// 63 bytes or an SSID over 32 bytes; returns 0 too when the character check
// stopped the blocks (then nothing of the output was written either). 1 otherwise.
int PasswordHash(std::span<const char> password, std::span<const UCHAR> ssid,
                 std::span<UCHAR, kPasswordHashOutputLength> output);
// The C-string form: `password` is NUL-terminated, `output` holds 40 bytes.
int PasswordHash(const char* password, const UCHAR* ssid, int ssidlength, UCHAR* output);

// 32 key bytes from the pre-shared key text (64 hex digits -> AtoH; else PasswordHash with the SSID).
// Returns false when the derivation refused or failed; `key` is then left zeroed.
// Text of exactly 64 bytes always takes the hexadecimal path, as the entry dialogs
// have refused 64 bytes that are not all hexadecimal digits beforehand.
bool DerivePreSharedKey(std::span<const UCHAR> text, std::span<const UCHAR> ssid, std::span<UCHAR, 32> key);
