/*
 * Builds the alert's title line and explanation around the two names, which are put in quotes just
 * as they are given; showing the alert is left to the caller.
 */
#include "platform/seams/KeptFileAlert.h"

#include <string>

namespace seams {

AlertText KeptFileAlert(std::string_view original, std::string_view keptAs) {
    std::string informative = "The file \"";
    informative += original;
    informative += "\" could not be read, so it was not written over: it is kept, unchanged, as \"";
    informative += keptAs;
    informative +=
        "\". Mend the kept file in a text editor and put it back, or remove it when you no longer need it.";
    return {"A settings file that could not be read was kept.", std::move(informative)};
}

}  // namespace seams
