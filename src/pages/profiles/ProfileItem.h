#pragma once
// One row of the profile list: the stored profile's network name as the
// survey shows names, and its profile name, which the drawer shows and the
// page's row carries as its tool tip.
#include <QString>

class ProfileItem final {
public:
    ProfileItem();  // init: an empty name, set through setProfileItemWithProfile
    static ProfileItem initWithProfile(QString ssid);
    void setProfileItemWithProfile(QString ssid);

    QString SSID;
    QString name;  // "Profile Name"
};
