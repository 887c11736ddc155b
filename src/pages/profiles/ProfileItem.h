#pragma once
// One row of the profile list: the stored profile's network name as the
// survey shows names, its profile name, and whether it is the active one.
#include <QString>

class ProfileItem final {
public:
    ProfileItem();  // init: an empty name, set through setProfileItemWithProfile
    static ProfileItem initWithProfile(QString ssid);
    void setProfileItemWithProfile(QString ssid);

    QString SSID;
    QString name;         // "Profile Name"
    bool active = false;  // the profile the active-profile file records
};
