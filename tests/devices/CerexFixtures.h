#pragma once
// A project with an instrument data file: the standard header, records made from values, and a device
// on a file of the temporary folder.
#include "DeviceFixtures.h"
#include "CerexFiles.h"

#include "devices/TCerexDataFile.h"
#include "devices/TCerexSensorFileData.h"

#include <string>
#include <vector>

namespace vortisan::test {

class CerexFixture : public DeviceFixture
{
protected:
    TCerexDataFile* MakeDevice() { return new TCerexDataFile(Project.get(), TPoint{400, 300}); }
    // A file of the header (standard columns and the gases) and the records, CR LF ended.
    std::string WriteCerexFile(const std::string& name, const std::vector<std::string>& gases,
                               const std::vector<std::string>& records)
    {
        std::string bytes = CerexStandardHeader();
        for (const std::string& gas : gases)
            bytes += "," + gas;
        bytes += "\r\n";
        for (const std::string& record : records)
            bytes += record + "\r\n";
        return WriteFile(name, bytes);
    }
    std::vector<std::string> Errors(const TMapObject& object) const
    {
        TStringList list;
        object.AppendErrorMessages(list);
        std::vector<std::string> lines;
        for (const TTextLine& line : list)
            lines.push_back(line.Text);
        return lines;
    }
    bool ErrorsHave(const TMapObject& object, const std::string& text) const
    {
        for (const std::string& line : Errors(object))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace vortisan::test
