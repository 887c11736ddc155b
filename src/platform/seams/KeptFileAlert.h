#pragma once
// What the user is told when a file that could not be read was set aside
// rather than written over: which file, and where its contents are now.
#include <string_view>

#include "platform/seams/Alert.h"

namespace seams {

AlertText KeptFileAlert(std::string_view original, std::string_view keptAs);

}  // namespace seams
