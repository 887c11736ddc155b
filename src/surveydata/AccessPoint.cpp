/*
 * Finds a survey row's text by its column identifier and joins the texts into one line; the
 * mutable lookup forwards to the const one, so one search serves both.
 */
#include "surveydata/AccessPoint.h"

#include "platform/log/Log.h"

std::string* AccessPoint::field(std::string_view identifier) {
    return const_cast<std::string*>(static_cast<const AccessPoint&>(*this).field(identifier));
}

const std::string* AccessPoint::field(std::string_view identifier) const {
    // Must keep the order of kFieldNames: the index of the matching name picks the pointer, so
    // "Channel", found at 3, gives &Channel.
    const std::array<const std::string*, 7> fields = {&SSID,           &BSSID,      &Signal,     &Channel,
                                                      &Authentication, &Encryption, &NetworkType};
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        if (kFieldNames[i] == identifier) {
            return fields[i];
        }
    }
    return nullptr;
}

std::string AccessPoint::description() const {
    qwlog::always("*** - (NSString *)description ***\n");
    return SSID + ' ' + BSSID + ' ' + Signal + ' ' + Channel + ' ' + Authentication + ' ' + Encryption + ' ' +
           NetworkType;
}
