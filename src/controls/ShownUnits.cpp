/*
 * Copies the name byte by byte and adds the sign behind a matching parenthesis: "(C)" becomes
 * "(°C)", while "(Cl)" and a final "(C" stay.
 */
#include "controls/ShownUnits.h"

std::string ChannelNameShown(const std::string& name)
{
    std::string shown;
    shown.reserve(name.size() + 4);
    for (std::size_t i = 0; i < name.size(); ++i) {
        shown += name[i];
        const bool unit = name[i] == '(' && i + 2 < name.size() && (name[i + 1] == 'C' || name[i + 1] == 'F') &&
            (name[i + 2] == ')' || name[i + 2] == ' ');
        if (unit)
            shown += "\u00B0";
    }
    return shown;
}
