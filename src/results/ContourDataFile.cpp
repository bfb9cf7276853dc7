/*
 * Turns a contour window's table, or a sensor's channel values, into rows of text fields that
 * ResultDataFileText can join into a file.
 */
#include "results/ContourDataFile.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "sensors/TSensor.h"

TResultRows SelectedDataRows(const std::string& label, const TResultRows& values)
{
    TResultRows rows{{label}};
    for (const auto& row : values) {
        rows.push_back(row);
        // The added empty field makes the join put a delimiter after the last value: 1.5 and 2.5
        // become "1.5,2.5," with a comma.
        rows.back().emplace_back();
    }
    return rows;
}

TResultRows SensorDataRows(TSensor& sensor, int nx, int ny)
{
    TResultRows rows{{sensor.GetDisplayName()}, {}};
    TChannelMenu channels;
    sensor.FillChannelCombo(channels);
    for (const TChannelMenuItem& item : channels) {
        rows.push_back({item.Name});
        rows.emplace_back();
        // Rows run over iy and fields over ix, so one line of the file is one grid row.
        for (int iy = 0; iy < ny; ++iy) {
            std::vector<std::string> row;
            for (int ix = 0; ix < nx; ++ix)
                row.push_back(FormatValue(sensor.GetChannelValueAt(item.Channel, ix, iy)));
            row.emplace_back();
            rows.push_back(row);
        }
        rows.emplace_back();
    }
    return rows;
}
