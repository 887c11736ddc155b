#pragma once
// One row of the survey list: the seven texts shown for a scanned network.
#include <array>
#include <optional>
#include <string>
#include <string_view>

struct AccessPoint {
    std::string SSID;
    std::string BSSID;
    std::string Signal;
    std::string Channel;
    std::string Authentication;
    std::string Encryption;
    std::string NetworkType;

    // The column identifiers, in declaration order.
    static constexpr std::array<std::string_view, 7> kFieldNames = {
        "SSID", "BSSID", "Signal", "Channel", "Authentication", "Encryption", "NetworkType"};

    // The field named `identifier`; none for an unknown name.
    std::string* field(std::string_view identifier);
    const std::string* field(std::string_view identifier) const;

    // The seven fields joined by single spaces.
    std::string description() const;

    bool operator==(const AccessPoint&) const = default;
};
