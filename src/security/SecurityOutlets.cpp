/*
 * Gathers the pointers to a window's security controls by object name, so that SecurityRules can
 * work on them without knowing the window.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <string>

#include "platform/toolkit/Outlets.h"
#include "security/SecurityRules.h"

SecurityOutlets SecurityOutlets::find(const QObject& window) {
    SecurityOutlets found;
    found.AuthenType = toolkit::outlet<QComboBox>(window, "AuthenType");
    found.EncryType = toolkit::outlet<QComboBox>(window, "EncryType");
    for (std::size_t i = 0; i < 4; ++i) {
        // Object names count from 1 and the arrays from 0: i = 0 finds WEPKey1Combo, WEPKey1Text
        // and WEPKey1Radio.
        const std::string key = "WEPKey" + std::to_string(i + 1);
        found.WEPKeyCombo[i] = toolkit::outlet<QComboBox>(window, (key + "Combo").c_str());
        found.WEPKeyText[i] = toolkit::outlet<QLineEdit>(window, (key + "Text").c_str());
        found.WEPKeyRadio[i] = toolkit::outlet<QRadioButton>(window, (key + "Radio").c_str());
    }
    found.WPAPreSharedKey = toolkit::outlet<QLineEdit>(window, "WPAPreSharedKey");
    return found;
}
