/*
 * Reads stored profiles, which hold only strings, as text, numbers or bytes; a missing key reads
 * as empty text rather than an error. On top of these readers it converts BSSIDs to and from
 * hexadecimal text, proposes the next profile name, and makes and recognises the record of the
 * active profile. Nothing here keeps state or changes the records passed in.
 */
#include "pages/profiles/ProfileRecord.h"

#include <algorithm>
#include <cstdio>

#include "platform/prefs/ByteText.h"

std::string TextOf(const ProfileRecord& record, std::string_view key) {
    const std::string* value = record.findString(key);
    return value != nullptr ? *value : std::string();
}

int NumberOf(const ProfileRecord& record, std::string_view key) { return LeadingInteger(TextOf(record, key)); }

std::string BytesOf(const ProfileRecord& record, std::string_view key) {
    return prefs::ByteStringFromText(TextOf(record, key));
}

std::string BssidText(const std::array<UCHAR, 6>& bssid) {
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", bssid[0], bssid[1], bssid[2], bssid[3], bssid[4],
                  bssid[5]);
    return text;
}

std::optional<std::array<UCHAR, 6>> ParseBssidText(std::string_view text) {
    // The exact length also keeps i / 2 within the six bytes below.
    if (text.size() != 12) {
        return std::nullopt;
    }
    std::array<UCHAR, 6> bssid{};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Two digits share a byte, high one first: "4F" gives 4, then 4 * 16 + 15 = 79.
        bssid[i / 2] = static_cast<UCHAR>(bssid[i / 2] * 16 + digit);
    }
    return bssid;
}

std::string GetNextProfileName(const ProfileList& records) {
    int highest = 0;
    for (const ProfileRecord& record : records) {
        std::string name = TextOf(record, profilekeys::ProfileName);
        for (char& c : name) {
            // toupper is undefined for negative values, which a plain char above 127 can be, hence
            // the cast.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (name.starts_with("PROF")) {
            // With "prof7" and "PROF12" the highest is 12 and the result "PROF13"; gaps are not
            // filled. With no such name it stays 0, giving "PROF1".
            highest = std::max(highest, LeadingInteger(std::string_view(name).substr(4)));
        }
    }
    // A profile named PROF2147483647 leaves no higher number: the name repeats.
    return "PROF" + std::to_string(highest < INT_MAX ? highest + 1 : INT_MAX);
}

ProfileRecord MakeActiveRecord(const ProfileRecord& profile) {
    ProfileRecord active;
    active.set(profilekeys::ActiveProfileFlag, prefs::Value("YES"));
    for (const prefs::DictEntry& entry : profile.entries) {
        // A flag already in the profile is dropped, so the "YES" set above is the only one.
        if (entry.key != profilekeys::ActiveProfileFlag) {
            active.entries.push_back(entry);
        }
    }
    return active;
}

bool IsActiveProfile(const ProfileRecord& profile, const ProfileList& active) {
    // Only the first entry counts, the one WriteActiveProfileList replaces.
    if (active.empty() || TextOf(active.front(), profilekeys::ActiveProfileFlag) != "YES") {
        return false;
    }
    const ProfileRecord& recorded = active.front();
    return TextOf(recorded, profilekeys::ProfileName) == TextOf(profile, profilekeys::ProfileName) &&
           BytesOf(recorded, profilekeys::Ssid) == BytesOf(profile, profilekeys::Ssid);
}
