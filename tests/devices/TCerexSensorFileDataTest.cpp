// The header of an instrument data file: the file check's status codes, and the concentration column
// headers parsed into instruments with their gases, errors and user-defined gas slots.
#include "CerexFixtures.h"

#include "project/TTracerSpecies.h"

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

class TCerexHeaderTest : public CerexFixture
{
protected:
    // Headers parsed without a device leave their file sensors to the header functions: free them
    // before the session is reset.
    void TearDown() override
    {
        ResetCerexSensorHeader();
        CerexFixture::TearDown();
    }
    // The error code of parsing the concentration headers.
    uint8_t ParseError(const std::vector<std::string>& gases)
    {
        ReadCerexSensorHeader(nullptr, CerexHeaderFields(gases));
        return GetCerexHeaderError();
    }
};

TEST_F(TCerexHeaderTest, TheFileCheckGivesEachHeaderStatus)
{
    auto* device = MakeDevice();
    const std::string header = CerexStandardHeader() + ",L1:Path A:CH4";
    const std::string record = CerexRecord("10:00", "0", {"1950"});
    // 200 lines too long to be taken: each read passes one of them over, and the header comes too late.
    std::string overlong;
    for (int i = 0; i < 200; ++i)
        overlong += std::string(3001, 'x') + (i + 1 < 200 ? "\r\n" : "");
    struct TCase
    {
        const char* Name;
        std::string Bytes;
        int Result;
        uint8_t Status;
    };
    const std::vector<TCase> cases = {
        {"16 fields", CerexStandardHeader() + "\r\n" + CerexRecord("10:00", "0", {}) + "\r\n", 0, 2},
        {"17 valid fields", header + "\r\n" + record + "\r\n", 1, 0},
        {"lower-case timestamp", "timestamp" + header.substr(9) + "\r\n" + record + "\r\n", 0, 3},
        {"u*u in the u column", "TimeStamp,error_flag,u*u" + header.substr(22) + "\r\n" + record + "\r\n", 1, 0},
        {"v missing from its column", "TimeStamp,error_flag,u,w" + header.substr(24) + "\r\n" + record + "\r\n", 0, 3},
        {"no header within 200 reads", overlong + "\r\n" + header + "\r\n" + record + "\r\n", 0, 1},
        {"a blank field in the first record",
         header + ",L1:Path A:CO2\r\n" + CerexRecord("10:00", "0", {" ", "5"}) + "\r\n", 0, 4},
        {"no record", header + "\r\n", 0, 4},
        {"a first record short of the header", header + ",L1:Path A:CO2\r\n" + record + "\r\n", 0, 4},
        {"a first record beyond the header", header + "\r\n" + CerexRecord("10:00", "0", {"1950", "5"}) + "\r\n", 0, 4},
        {"a concentration header with one colon", CerexStandardHeader() + ",CH4:x\r\n" + record + "\r\n", 0, 5},
    };
    for (const TCase& c : cases) {
        const std::string path = WriteFile("check.dat", c.Bytes);
        EXPECT_EQ(device->CheckFile(path, device, nullptr), c.Result) << c.Name;
        EXPECT_EQ(device->HeaderStatus, c.Status) << c.Name;
    }
    // A valid check hands the first record to the device.
    device->CheckFile(WriteFile("check.dat", header + "\r\n" + record + "\r\n"), device, nullptr);
    ASSERT_EQ(device->Values.size(), 17u);
    EXPECT_EQ(device->Values[0], "10:00");
    EXPECT_EQ(device->Values[16], "1950");
    // A file that cannot be read, and no file at all.
    EXPECT_EQ(device->CheckFile(PathOf("missing.dat"), device, nullptr), -1);
    EXPECT_EQ(device->HeaderStatus, 0);
    EXPECT_EQ(device->CheckFile("  ", device, nullptr), 0);
    EXPECT_EQ(device->GetHeaderStatusText(), "no error");
}

TEST_F(TCerexHeaderTest, ColumnsOfOneInstrumentMakeOneFileSensor)
{
    ASSERT_TRUE(ReadCerexSensorHeader(nullptr, CerexHeaderFields({"L1:Path A:CH4", "L1: Path A :CO2"})));
    ASSERT_EQ(CerexFileSensors().size(), 1u);
    const TCerexSensorFileData& line = *CerexFileSensors()[0];
    EXPECT_EQ(line.Name, "Path A");
    EXPECT_EQ(line.SensorType, TCerexSensorFileData::LineType);
    EXPECT_EQ(line.SensorNumber, 1);
    EXPECT_TRUE(line.MeasuresGas(1));
    EXPECT_TRUE(line.MeasuresGas(4));
    EXPECT_FALSE(line.MeasuresGas(3)) << "CO2 is not CO: only an exact name selects a fixed species";
    EXPECT_EQ(line.Columns[1], 16);
    EXPECT_EQ(line.Columns[4], 17);
    EXPECT_EQ(CountFileGases(), 2);

    // The short form: one unnamed instrument of unspecified type; a name may hold colons.
    ASSERT_TRUE(ReadCerexSensorHeader(nullptr, CerexHeaderFields({"CH4", "NH3"})));
    ASSERT_EQ(CerexFileSensors().size(), 1u);
    EXPECT_EQ(CerexFileSensors()[0]->SensorType, TCerexSensorFileData::UnspecifiedType);
    EXPECT_TRUE(IsShortHeaderForm());
    ASSERT_TRUE(ReadCerexSensorHeader(nullptr, CerexHeaderFields({"P 12:Site: North:CO2"})));
    EXPECT_EQ(CerexFileSensors()[0]->Name, "Site: North");
    EXPECT_EQ(CerexFileSensors()[0]->SensorNumber, 12);
    EXPECT_EQ(CerexFileSensors()[0]->SensorType, TCerexSensorFileData::PointType);
}

TEST_F(TCerexHeaderTest, BadConcentrationHeadersGiveTheirErrorsAndFileStatus)
{
    struct TCase
    {
        std::vector<std::string> Gases;
        uint8_t Error;
        uint8_t Status; // of the file check
    };
    const std::vector<TCase> cases = {
        {{"CH4:x"}, 1, 5},
        {{"X1:Path:CH4"}, 2, 5},
        {{"Lx:Path:CH4"}, 2, 5},
        {{"L:Path:CH4"}, 2, 5},
        {{"L1:Path A:CH4", "L1:Path B:NH3"}, 4, 5},
        {{"L1:Path A:CH4", "P2:Path A:NH3"}, 5, 5},
        {{"L1:Path A:CH4", "L1:Path A:CH4"}, 6, 7},
        {{"G1", "G2", "G3", "G4", "G5", "G6"}, 7, 6},
    };
    auto* device = MakeDevice();
    for (const TCase& c : cases) {
        EXPECT_EQ(ParseError(c.Gases), c.Error) << c.Gases.back();
        std::vector<std::string> values;
        for (std::size_t i = 0; i < c.Gases.size(); ++i)
            values.push_back("1");
        const std::string path = WriteCerexFile("bad.dat", c.Gases, {CerexRecord("t", "0", values)});
        EXPECT_EQ(device->CheckFile(path, device, nullptr), 0);
        EXPECT_EQ(device->HeaderStatus, c.Status) << c.Gases.back();
    }
}

TEST_F(TCerexHeaderTest, UnlistedGasesTakeTheUserSlots)
{
    ASSERT_TRUE(ReadCerexSensorHeader(nullptr, CerexHeaderFields({"L1:A:Methane", "L2:B:Methane", "P3:C:Gas3"})));
    const auto& files = CerexFileSensors();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_TRUE(files[0]->MeasuresGas(37));
    EXPECT_TRUE(files[1]->MeasuresGas(37)) << "a second instrument with the same text reuses the slot";
    EXPECT_TRUE(files[2]->MeasuresGas(39)) << "Gas3 keeps its own slot";

    // The device takes the flags and the names.
    auto* device = MakeDevice();
    CopyGasesToDevice(device);
    EXPECT_EQ(TCerexDataFile::GetTracerName(37), "Methane");
    EXPECT_EQ(TCerexDataFile::GetTracerName(39), "Gas3");
    EXPECT_EQ(TCerexDataFile::GetTracerName(42), "-9999") << "particulates have no gas name";
    EXPECT_EQ(device->SpeciesFlags[37], 1);
    EXPECT_EQ(device->SpeciesFlags[38], 0);
    // "Methane" holds no fixed species' name: no molecular weight; "CH4 at site" takes methane's.
    EXPECT_EQ(MolecularWeights()[37], 0.0);
    device->SetUserGasName(38, " CH4 at site ");
    EXPECT_EQ(TCerexDataFile::GetTracerName(38), "CH4 at site");
    EXPECT_EQ(MolecularWeights()[38], DefaultMolecularWeights[1]);
}

} // namespace
} // namespace vortisan::test
