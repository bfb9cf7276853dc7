// The temperature units of the channel lists carry the degree sign the dialogs show; other units and
// names are left as they are.
#include "controls/ShownUnits.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownUnitsTest, DegreesCelsiusAndFahrenheitTakeTheirSignAndNothingElseChanges)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Temperature (C)", "Temperature (\u00B0C)"},
        {"Screen (1.5 m) Temperature (F)", "Screen (1.5 m) Temperature (\u00B0F)"},
        {"Temperature (K)", "Temperature (K)"},
        {"<u'T'> (C m/s)", "<u'T'> (\u00B0C m/s)"},
        {"<T'2> ((C)^2)", "<T'2> ((\u00B0C)^2)"},
        {"CH4 Concentration (ug/m^3)", "CH4 Concentration (ug/m^3)"},
        {"Cl2 Concentration (Cl)", "Cl2 Concentration (Cl)"},
        {"Column (C", "Column (C"},
        {"", ""},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(ChannelNameShown(name), shown) << name;
}

} // namespace
