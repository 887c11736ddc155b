/*
 * Keeps the advanced settings as decimal strings in a dictionary, the first element of a property
 * list array. Load fills the elements in memory, ReadRecord interprets the first one, and Save
 * replaces it and writes the whole array. Load has to come before Save, since Save writes what is
 * in memory and would otherwise drop the file's further elements.
 */
#include "pages/advanced/AdvancedSettingsFile.h"

#include <string_view>

#include "platform/prefs/StoredNumber.h"

namespace {

constexpr std::string_view kTxRate = "Tx Rate";
constexpr std::string_view kBGProtection = "BG Protection";
constexpr std::string_view kTxBurst = "Tx Burst";
constexpr std::string_view kAdHocUseOfdm = "Ad Hoc Use OFDM";
constexpr std::string_view kWirelessMode = "Wireless Mode";

int intValue(const prefs::Dict& record, std::string_view key) {
    const std::string* text = record.findString(key);
    return text != nullptr ? LeadingInteger(*text) : 0;
}

}  // namespace

AdvancedSettingsFile::AdvancedSettingsFile(std::string path) : path_(std::move(path)) {}

void AdvancedSettingsFile::Load() {
    // Emptied first, so a failed read does not leave the elements of an earlier load.
    records_.clear();
    if (auto root = prefs::ReadPropertyList(path_)) {
        if (prefs::Array* elements = root->asArray()) {
            records_ = std::move(*elements);
        }
    }
}

AdvancedSettings AdvancedSettingsFile::ReadRecord() const {
    AdvancedSettings settings;
    if (records_.empty()) {
        return settings;
    }
    const prefs::Dict* record = records_.front().asDict();
    if (record == nullptr) {
        return settings;
    }
    settings.nTxRate = intValue(*record, kTxRate);
    settings.nBGProtection = intValue(*record, kBGProtection);
    // Any number other than 0 counts as on, and Save writes it back as 1.
    settings.bTXBurst = intValue(*record, kTxBurst) != 0 ? YES : NO;
    settings.bAdhocOfdm = intValue(*record, kAdHocUseOfdm) != 0 ? YES : NO;
    settings.nWirelessMode = intValue(*record, kWirelessMode);
    return settings;
}

bool AdvancedSettingsFile::Save(const AdvancedSettings& settings) {
    // Built anew, so other keys of the old first element are not carried over.
    prefs::Dict record;
    record.set(kTxRate, std::to_string(settings.nTxRate));
    record.set(kBGProtection, std::to_string(settings.nBGProtection));
    record.set(kTxBurst, std::to_string(settings.bTXBurst != NO ? 1 : 0));
    record.set(kAdHocUseOfdm, std::to_string(settings.bAdhocOfdm != NO ? 1 : 0));
    record.set(kWirelessMode, std::to_string(settings.nWirelessMode));
    if (records_.empty()) {
        records_.emplace_back(std::move(record));
    } else {
        records_.front() = prefs::Value(std::move(record));
    }
    // Passed without a move, so the elements stay here for later calls.
    return prefs::WritePropertyList(path_, prefs::Value(records_));
}
