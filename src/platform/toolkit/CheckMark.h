#pragma once
// The check mark lists put before the row that is in use: the survey's
// associated network, the profile list's active profile.
#include <QIcon>

namespace toolkit {
const QIcon& checkMark();
}
