/*
 * Both ways of making a row go through one setter, which fills only the network name.
 */
#include "pages/profiles/ProfileItem.h"

#include <utility>

ProfileItem::ProfileItem() { setProfileItemWithProfile(QString()); }

ProfileItem ProfileItem::initWithProfile(QString ssid) {
    ProfileItem item;
    item.setProfileItemWithProfile(std::move(ssid));
    return item;
}

void ProfileItem::setProfileItemWithProfile(QString ssid) { SSID = std::move(ssid); }
