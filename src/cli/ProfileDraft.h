#pragma once
// A profile made without the editor window, with the values the editor would
// store for the same choices: the same keys in the same order, the thresholds
// it shows, the keys converted as it converts them.
#include <string>
#include <string_view>

#include "cli/SecurityChoice.h"
#include "pages/profiles/ProfileRecord.h"

struct ProfileDraft {
    std::string name;
    std::string ssidBytes;
    int networkType = 1;  // 1 infrastructure; anything else is stored as ad hoc, as the editor shows it
    int channel = 1;      // 1 to 14; another number stores channel 1, as the editor's list shows it
    std::string bssidText;  // twelve digits, or empty
    SecurityChoice security;
};

ProfileRecord MakeProfileRecord(const ProfileDraft& draft, std::string_view key);
