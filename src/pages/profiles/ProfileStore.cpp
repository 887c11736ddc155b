/*
 * Keeps the profile list in two places, the profile file and the user defaults, and the active
 * profile in a file of its own. Loading turns property-list values into records and drops entries
 * of the wrong shape; saving turns them back. A save tries both places even if the first fails and
 * returns the failures, which the caller passes to ReportSaveFaults to tell the user.
 */
#include "pages/profiles/ProfileStore.h"

#include "platform/prefs/KeptFiles.h"
#include "platform/prefs/Paths.h"
#include "platform/prefs/UserDefaults.h"
#include "platform/seams/Alert.h"
#include "platform/seams/KeptFileAlert.h"

namespace profilestore {

namespace {

// One value that is not a string disqualifies the whole entry, since the record readers look up
// strings only. An empty dictionary passes.
bool IsProfile(const prefs::Value& value) {
    const prefs::Dict* dict = value.asDict();
    if (dict == nullptr) {
        return false;
    }
    for (const prefs::DictEntry& entry : dict->entries) {
        if (entry.value.asString() == nullptr) {
            return false;
        }
    }
    return true;
}

// Positions in the result count accepted entries only, so they can differ from those in the file.
// Saving the result writes the list without the skipped ones.
ProfileList ProfilesOf(const prefs::Array& array) {
    ProfileList records;
    for (const prefs::Value& value : array) {
        if (IsProfile(value)) {
            records.push_back(*value.asDict());
        }
    }
    return records;
}

ProfileList ReadList(const char* file) {
    const auto root = prefs::ReadPropertyList(prefs::ExpandTilde(file));
    // A file that gives no value and one whose root is not an array end the same way, as an empty
    // list.
    const prefs::Array* array = root ? root->asArray() : nullptr;
    return array != nullptr ? ProfilesOf(*array) : ProfileList{};
}

prefs::Value ValueOf(const ProfileList& records) {
    prefs::Array array;
    array.reserve(records.size());
    for (const ProfileRecord& record : records) {
        array.emplace_back(record);
    }
    return prefs::Value(std::move(array));
}

}  // namespace

ProfileList LoadProfileList() {
    // An array in the defaults wins even when it is empty; the file is read only when there is
    // none.
    if (const prefs::Array* copy = prefs::UserDefaults::standardUserDefaults().arrayForKey(kProfilesDefault)) {
        return ProfilesOf(*copy);
    }
    return ReadList(kProfileFile);
}

std::vector<Store> SaveProfileList(const ProfileList& records) {
    std::vector<Store> faults;
    const prefs::Value list = ValueOf(records);
    if (!prefs::WritePropertyList(prefs::ExpandTilde(kProfileFile), list)) {
        faults.push_back(Store::ProfileFile);
    }
    prefs::UserDefaults& defaults = prefs::UserDefaults::standardUserDefaults();
    // The copy is set before the flush, so a later LoadProfileList sees the new list even if
    // synchronize fails.
    defaults.setObject(list, kProfilesDefault);
    if (!defaults.synchronize()) {
        faults.push_back(Store::UserDefaults);
    }
    return faults;
}

ProfileList LoadActiveProfileList() { return ReadList(kActiveProfileFile); }

bool WriteActiveProfileList(ProfileList& list, ProfileRecord active) {
    // Only entry 0 is replaced; later entries are written back as they were. The caller's list is
    // changed even when the write fails.
    if (list.empty()) {
        list.push_back(std::move(active));
    } else {
        list.front() = std::move(active);
    }
    return prefs::WritePropertyList(prefs::ExpandTilde(kActiveProfileFile), ValueOf(list));
}

void ReportSaveFaults(std::span<const Store> faults) {
    // Runs ahead of the early return, so files set aside are reported even when every store was
    // written.
    for (const prefs::KeptFile& kept : prefs::TakeKeptFiles()) {
        seams::runModalAlert(seams::KeptFileAlert(kept.original, kept.keptAs));
    }
    if (faults.empty()) {
        return;
    }
    std::string files;
    for (const Store store : faults) {
        // The separator is added only once something is there: two failures read "first, second".
        files += files.empty() ? "" : ", ";
        switch (store) {
        case Store::ProfileFile:
            files += kProfileFile;
            break;
        case Store::UserDefaults:
            files += "~/Library/Preferences/" + std::string(prefs::UserDefaults::kDomain) + ".plist";
            break;
        case Store::ActiveProfileFile:
            files += kActiveProfileFile;
            break;
        }
    }
    seams::runModalAlert({"The profile settings could not be saved.",
                          "Writing " + files + " failed. Check that the folder exists and can be written to."});
}

}  // namespace profilestore
