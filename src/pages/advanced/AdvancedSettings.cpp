/*
 * Holds the rate lists of the wireless modes and turns a mode and a list index into a
 * desired-rates record. Titles and rate bytes are parallel tables shifted by one, because title 0
 * is "Auto" and has no byte of its own. DesiredRates checks the index against the length of the
 * title list before it reads the rate table, so the two have to grow together.
 */
#include "pages/advanced/AdvancedSettings.h"

#include "platform/log/Log.h"

namespace {

// Rates in units of 500 kbit/s.
constexpr std::array<std::string_view, 13> kMixedTitles = {
    "Auto",   "1 Mbps",  "2 Mbps",  "5.5 Mbps", "11 Mbps", "6 Mbps", "9 Mbps",
    "12 Mbps", "18 Mbps", "24 Mbps", "36 Mbps",  "48 Mbps", "54 Mbps"};
// The 802.11b list names its two slowest rates without the unit.
constexpr std::array<std::string_view, 5> kBTitles = {"Auto", "1", "2", "5.5 Mbps", "11 Mbps"};
constexpr std::array<std::string_view, 9> kATitles = {"Auto",    "6 Mbps",  "9 Mbps",  "12 Mbps", "18 Mbps",
                                                      "24 Mbps", "36 Mbps", "48 Mbps", "54 Mbps"};

// Follows kMixedTitles without "Auto": 11 Mbps is title 4 and byte 3, with the value 22.
constexpr std::array<UCHAR, 12> kMixedRates = {2, 4, 11, 22, 12, 18, 24, 36, 48, 72, 96, 108};
constexpr std::array<UCHAR, 8> kARates = {12, 18, 24, 36, 48, 72, 96, 108};

// Eight places cannot hold the twelve b/g rates; 12, 18, 24 and 36 are left out.
constexpr DesiredRatesRecord kMixedAuto = {108, 96, 72, 48, 22, 11, 4, 2};
constexpr DesiredRatesRecord kBAuto = {22, 11, 4, 2, 0, 0, 0, 0};
constexpr DesiredRatesRecord kAAuto = {108, 96, 72, 48, 36, 24, 18, 12};

bool knownMode(int wirelessMode) { return wirelessMode >= kModeBGMixed && wirelessMode <= kModeABGMixed; }

}  // namespace

std::span<const std::string_view> TxRateTitles(int wirelessMode) {
    switch (wirelessMode) {
    case kModeB:
        return kBTitles;
    case kModeA:
        return kATitles;
    default:
        return kMixedTitles;
    }
}

int LastTxRateIndex(int wirelessMode) { return static_cast<int>(TxRateTitles(wirelessMode).size()) - 1; }

DesiredRatesRecord DesiredRates(int wirelessMode, int txRate) {
    if (!knownMode(wirelessMode)) {
        qwlog::always("PhyMode ERROR");
        // Replaced before the rate check, so the index is judged against the b/g list.
        wirelessMode = kModeBGMixed;
    }
    const bool aMode = wirelessMode == kModeA;
    const DesiredRatesRecord automatic = aMode ? kAAuto : (wirelessMode == kModeB ? kBAuto : kMixedAuto);
    if (txRate < 0 || txRate > LastTxRateIndex(wirelessMode)) {
        qwlog::always("Rates ERROR");
        return automatic;
    }
    if (txRate == 0) {
        return automatic;
    }
    // The b list is the first four rates of the b/g list.
    const auto index = static_cast<std::size_t>(txRate - 1);
    // The places after the chosen rate stay 0.
    DesiredRatesRecord one{};
    one[0] = aMode ? kARates.at(index) : kMixedRates.at(index);
    return one;
}
