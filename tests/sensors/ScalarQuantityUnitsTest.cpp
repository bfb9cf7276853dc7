// The units of the one-quantity sensors as tables: every unit of every quantity the program makes converts
// a known value as worked out by hand from the table's factor and back; the factors are sound (the stored
// unit's is 1, each positive and finite, within 0.1 % of the unit's definition, no name twice, none hidden
// by another under the name lookups); the sensors convert exactly as the name lookups of the unit tables
// do; and the order of the units, which project files hold as an index, is the stored one.
#include "OldSensorBytes.h"
#include "SensorFixtures.h"

#include "fuzz/DamagedProjects.h"
#include "mapobjects/RecordObjects.h"

#include "mapobjects/Units.h"
#include "sensors/TPressureSensor.h"
#include "sensors/TScalarQuantity.h"
#include "sensors/TScalarSensor.h"
#include "sensors/TTemperatureSensor.h"
#include "sensors/TThermometer.h"
#include "project/TProjectFile.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace vortisan::test;

namespace {

// What the tests know of a quantity: its stored unit, its units in the order project files index them,
// and the program's conversions by unit name, which the sensors' tables must match (null when it has none).
struct QuantityFacts
{
    std::string_view StoredUnit;
    std::vector<std::string_view> UnitsInFileOrder;
    double (*ToUnitByName)(double stored, std::string_view unit);
    double (*FromUnitByName)(double value, std::string_view unit);
};

const std::map<std::string, QuantityFacts>& KnownQuantities()
{
    static const std::map<std::string, QuantityFacts> facts{
        {"Pressure",
         {"Pa",
          {"Pa", "kPa", "mb", "bar", "atm", "torr", "mmHg", "psi", "inH2O", "inHg"},
          PaToPressureUnit,
          PressureUnitToPa}},
        {"Temperature", {"C", {"C", "K", "F"}, CelsiusToTemperatureUnit, TemperatureToCelsius}},
    };
    return facts;
}

// The size of each unit in its quantity's stored unit by the unit's published definition.
//   atm   = 101325 Pa (defined)
//   torr  = 101325/760 Pa = 133.3224 Pa
//   mmHg  = 13595.1 kg/m^3 x 9.80665 m/s^2 x 0.001 m = 133.322387 Pa
//   psi   = 0.45359237 kg x 9.80665 m/s^2 / (0.0254 m)^2 = 6894.757 Pa
//   inH2O = 999.972 kg/m^3 x 9.80665 m/s^2 x 0.0254 m = 249.0889 Pa (water at 4 C)
//   inHg  = 13595.1 kg/m^3 x 9.80665 m/s^2 x 0.0254 m = 3386.389 Pa (mercury at 0 C)
//   a kelvin is a degree C; a degree F is 5/9 of one
const std::map<std::pair<std::string, std::string>, double>& PublishedUnitSizes()
{
    static const std::map<std::pair<std::string, std::string>, double> sizes{
        {{"Pressure", "Pa"}, 1.0},          {{"Pressure", "kPa"}, 1000.0},   {{"Pressure", "mb"}, 100.0},
        {{"Pressure", "bar"}, 100000.0},    {{"Pressure", "atm"}, 101325.0}, {{"Pressure", "torr"}, 101325.0 / 760.0},
        {{"Pressure", "mmHg"}, 133.322387}, {{"Pressure", "psi"}, 6894.757}, {{"Pressure", "inH2O"}, 249.0889},
        {{"Pressure", "inHg"}, 3386.389},   {{"Temperature", "C"}, 1.0},     {{"Temperature", "K"}, 1.0},
        {{"Temperature", "F"}, 5.0 / 9.0},
    };
    return sizes;
}

// What is wrong with a table of units, each fault naming its unit; empty for a sound table. `published`
// gives a unit's size by its definition (NaN when not known, which is itself a fault). A table whose
// units are found by name must find each by its own name.
std::vector<std::string> UnitTableFaults(std::span<const TUnitEntry> table, std::string_view storedUnit,
                                         const std::function<double(std::string_view)>& published, bool lookedUpByName)
{
    std::vector<std::string> faults;
    std::set<std::string_view> names;
    bool storedFound = false;
    for (const TUnitEntry& entry : table) {
        const std::string name(entry.Name);
        std::ostringstream fault;
        fault.precision(10);
        if (!names.insert(entry.Name).second)
            fault << name << ": named twice. ";
        if (!(entry.Factor > 0.0) || !std::isfinite(entry.Factor))
            fault << name << ": factor " << entry.Factor << " is not positive and finite. ";
        if (entry.Name == storedUnit) {
            storedFound = true;
            if (entry.Factor != 1.0)
                fault << name << ": the stored unit's factor is " << entry.Factor << ", not 1. ";
        }
        if (const double size = published(entry.Name); std::isnan(size))
            fault << name << ": no published size to check its factor against. ";
        else if (!(std::fabs(entry.Factor - size) <= 1e-3 * size))
            fault << name << ": factor " << entry.Factor << " is more than 0.1 % off its definition " << size << ". ";
        if (lookedUpByName)
            if (const TUnitEntry* found = FindUnit(table, entry.Name); found != &entry)
                fault << name << ": a lookup by its name finds "
                      << (found != nullptr ? std::string(found->Name) : std::string("nothing")) << ". ";
        if (!fault.str().empty())
            faults.push_back(fault.str());
    }
    if (!storedFound)
        faults.push_back("no unit " + std::string(storedUnit) + ", the stored unit.");
    return faults;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class ScalarQuantityUnitsTest : public SensorFixture
{
protected:
    // One sensor of each quantity the program makes, found through the sensor records, so that a new
    // quantity is checked without anyone listing it here (and fails until its facts are added above).
    std::map<std::string, TScalarSensor*> SensorsByQuantity()
    {
        std::map<std::string, TScalarSensor*> sensors;
        TInstrumentTower* tower = NewTower();
        for (const TKindRecord* record : MadeSensorRecords())
            if (auto* sensor = dynamic_cast<TScalarSensor*>(MakeSensorOf(*record, Project.get(), tower->GetPlatform())))
                sensors.emplace(sensor->Quantity().Name, sensor);
        return sensors;
    }
};

// Each row is worked out by hand from the program's own factor: a value in the stored unit over the unit's
// factor (Pa for pressures), or the scale's formula for temperatures (K = C + 273.15, F = 1.8 C + 32).
//   101325 Pa / 1000 = 101.325 kPa, / 100 = 1013.25 mb, / 100000 = 1.01325 bar; 202650 / 101325 = 2 atm;
//   1332.2 / 133.22 = 10 torr; 99915 / 133.22 = 750 mmHg; 13789.52 / 6894.76 = 2 psi;
//   996.28 / 249.07 = 4 inH2O; 101592 / 3386.4 = 30 inHg.
TEST_F(ScalarQuantityUnitsTest, EveryUnitOfEveryQuantityConvertsAKnownValueAndBack)
{
    struct Row
    {
        std::string Quantity;
        std::string_view Unit;
        double Stored;
        double Shown;
    };
    const std::vector<Row> rows{
        {"Pressure", "Pa", 101325.0, 101325.0}, {"Pressure", "kPa", 101325.0, 101.325},
        {"Pressure", "mb", 101325.0, 1013.25},  {"Pressure", "bar", 101325.0, 1.01325},
        {"Pressure", "atm", 202650.0, 2.0},     {"Pressure", "torr", 1332.2, 10.0},
        {"Pressure", "mmHg", 99915.0, 750.0},   {"Pressure", "psi", 13789.52, 2.0},
        {"Pressure", "inH2O", 996.28, 4.0},     {"Pressure", "inHg", 101592.0, 30.0},
        {"Temperature", "C", 21.5, 21.5},       {"Temperature", "K", 21.5, 294.65},
        {"Temperature", "K", -273.15, 0.0},     {"Temperature", "F", 100.0, 212.0},
        {"Temperature", "F", -40.0, -40.0},
    };
    const std::map<std::string, TScalarSensor*> sensors = SensorsByQuantity();
    ASSERT_GE(sensors.size(), 2u) << "the pressure and the temperature at least";
    for (const auto& [name, sensor] : sensors) {
        SCOPED_TRACE(name);
        const TScalarQuantity& quantity = sensor->Quantity();
        for (const TUnitEntry& unit : quantity.Units) {
            int checked = 0;
            for (const Row& row : rows) {
                if (row.Quantity != name || row.Unit != unit.Name)
                    continue;
                ++checked;
                EXPECT_DOUBLE_EQ(quantity.Conversion.ToUnit(row.Stored, unit), row.Shown) << unit.Name;
                EXPECT_DOUBLE_EQ(quantity.Conversion.FromUnit(row.Shown, unit), row.Stored) << unit.Name;
                EXPECT_DOUBLE_EQ(quantity.Conversion.FromUnit(quantity.Conversion.ToUnit(row.Stored, unit), unit),
                                 row.Stored)
                    << unit.Name << ": there and back";
            }
            EXPECT_GT(checked, 0) << unit.Name << " has no worked value";
        }
    }
}

// Project files keep a sensor's unit as an index into its quantity's units: the order is the stored one.
TEST_F(ScalarQuantityUnitsTest, EveryQuantityListsItsUnitsInTheOrderFilesIndexThem)
{
    for (const auto& [name, sensor] : SensorsByQuantity()) {
        const auto known = KnownQuantities().find(name);
        ASSERT_NE(known, KnownQuantities().end()) << name << " is a quantity these tests do not know yet";
        std::vector<std::string_view> units;
        for (const TUnitEntry& unit : sensor->Quantity().Units)
            units.push_back(unit.Name);
        EXPECT_EQ(units, known->second.UnitsInFileOrder) << name;
    }
}

// A factor mistyped in a table is caught, by the unit's name.
TEST_F(ScalarQuantityUnitsTest, EveryQuantitysUnitTableIsSound)
{
    for (const auto& [name, sensor] : SensorsByQuantity()) {
        const TScalarQuantity& quantity = sensor->Quantity();
        const auto known = KnownQuantities().find(name);
        ASSERT_NE(known, KnownQuantities().end()) << name << " is a quantity these tests do not know yet";
        const auto published = [&name](std::string_view unit) {
            const auto size = PublishedUnitSizes().find({name, std::string(unit)});
            return size != PublishedUnitSizes().end() ? size->second : std::nan("");
        };
        // A quantity with a conversion of its own may find its units by name (the temperature scales do).
        const bool byName = quantity.Conversion.ToUnit != ByFactor.ToUnit;
        const std::vector<std::string> faults =
            UnitTableFaults(quantity.Units, known->second.StoredUnit, published, byName);
        EXPECT_TRUE(faults.empty()) << name << ":\n" << Joined(faults);
    }
}

// The tables the name lookups read (the sensors' pressure units are picked from one of them): each unit is
// found by its own name, not by a shorter one that it contains and that stands before it.
TEST_F(ScalarQuantityUnitsTest, NoUnitOfATableIsHiddenByAnotherUnderTheNameLookup)
{
    const std::vector<std::pair<std::string_view, std::span<const TUnitEntry>>> tables{
        {"speed", SpeedUnitTable},       {"length", LengthUnitTable},
        {"area", AreaUnitTable},         {"volume", VolumeUnitTable},
        {"mass", MassUnitTable},         {"time", TimeUnitTable},
        {"pressure", PressureUnitTable}, {"temperature", TemperatureUnitTable}};
    for (const auto& [name, table] : tables)
        for (const TUnitEntry& entry : table) {
            const TUnitEntry* found = FindUnit(table, entry.Name);
            EXPECT_EQ(found, &entry) << name << " unit " << entry.Name << " is found as "
                                     << (found != nullptr ? found->Name : std::string_view("nothing"));
        }
}

// The check itself: each kind of mistake planted in a small table is named with its unit.
TEST_F(ScalarQuantityUnitsTest, AMistakeInAUnitTableIsNamedWithItsUnit)
{
    struct Planted
    {
        std::vector<TUnitEntry> Table;
        bool ByName;
        std::string Expected;
    };
    const auto published = [](std::string_view unit) {
        return unit == "Pa" ? 1.0 : unit == "kPa" ? 1000.0 : unit == "torr" ? 133.3224 : std::nan("");
    };
    const std::vector<Planted> planted{
        {{{"Pa", 1.0}, {"kPa", 1000.0}}, false, ""},
        {{{"Pa", 1.0001}, {"kPa", 1000.0}}, false, "Pa: the stored unit's factor is 1.0001, not 1."},
        {{{"Pa", 1.0}, {"kPa", 0.0}}, false, "kPa: factor 0 is not positive and finite."},
        {{{"Pa", 1.0}, {"kPa", -1000.0}}, false, "kPa: factor -1000 is not positive and finite."},
        {{{"Pa", 1.0}, {"kPa", std::nan("")}}, false, "kPa: factor nan is not positive and finite."},
        {{{"Pa", 1.0}, {"kPa", 100.0}}, false, "kPa: factor 100 is more than 0.1 % off its definition 1000."},
        {{{"Pa", 1.0}, {"torr", 133.0}}, false, "torr: factor 133 is more than 0.1 % off its definition"},
        {{{"Pa", 1.0}, {"Pa", 1.0}}, false, "Pa: named twice."},
        {{{"Pa", 1.0}, {"hPa", 100.0}}, false, "hPa: no published size"},
        {{{"kPa", 1000.0}}, false, "no unit Pa, the stored unit."},
        {{{"Pa", 1.0}, {"kPa", 1000.0}}, true, "kPa: a lookup by its name finds Pa."},
        {{{"kPa", 1000.0}, {"Pa", 1.0}}, true, ""},
    };
    for (const Planted& p : planted) {
        const std::string faults = Joined(UnitTableFaults(p.Table, "Pa", published, p.ByName));
        if (p.Expected.empty())
            EXPECT_EQ(faults, "");
        else
            EXPECT_NE(faults.find(p.Expected), std::string::npos) << "expected: " << p.Expected << "\ngot: " << faults;
    }
}

// The sensors convert by their unit's table entry exactly as the name lookups of the unit tables do, double
// for double (a factor taken as its inverse would differ in the last place for some units).
TEST_F(ScalarQuantityUnitsTest, ConvertingByTheUnitsEntryGivesTheDoublesOfTheNameLookup)
{
    const std::vector<double> values{0.1,     1.0,      1.0 / 3.0,  7.77,      -40.0,    21.5,
                                     99999.7, 101325.0, 101305.994, 12345.678, 120000.0, 3.3e-3};
    for (const auto& [name, sensor] : SensorsByQuantity()) {
        const TScalarQuantity& quantity = sensor->Quantity();
        const auto known = KnownQuantities().find(name);
        ASSERT_NE(known, KnownQuantities().end()) << name << " is a quantity these tests do not know yet";
        if (known->second.ToUnitByName == nullptr)
            continue;
        for (const TUnitEntry& unit : quantity.Units)
            for (const double x : values) {
                EXPECT_EQ(quantity.Conversion.ToUnit(x, unit), known->second.ToUnitByName(x, unit.Name))
                    << name << " " << x << " to " << unit.Name;
                EXPECT_EQ(quantity.Conversion.FromUnit(x, unit), known->second.FromUnitByName(x, unit.Name))
                    << name << " " << x << " from " << unit.Name;
            }
    }
}

// A unit index outside the list (a damaged file may hold any byte) leaves the reading in the stored unit:
// a value written is kept as it is, not replaced by a number of no unit.
TEST_F(ScalarQuantityUnitsTest, AUnitIndexOutsideTheListKeepsTheValueWrittenInTheStoredUnit)
{
    TInstrumentTower* tower = NewTower();
    auto* thermometer =
        dynamic_cast<TTemperatureSensor*>(CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0));
    auto* pressure =
        dynamic_cast<TPressureSensor*>(CreateSensorOfKind(SensorKindIndex::Pressure, tower->GetPlatform(), 0));
    ASSERT_NE(thermometer, nullptr);
    ASSERT_NE(pressure, nullptr);
    thermometer->TemperatureUnits = 7;
    pressure->PressureUnits = 42;
    thermometer->SetReadingInUnits(21.5);
    pressure->SetReadingInUnits(98000.0);
    EXPECT_DOUBLE_EQ(thermometer->Temperature, 21.5);
    EXPECT_DOUBLE_EQ(thermometer->GetReadingInUnits(), 21.5);
    EXPECT_DOUBLE_EQ(thermometer->DefaultInUnit(7), 0.0);
    EXPECT_DOUBLE_EQ(pressure->Pressure, 98000.0);
    EXPECT_DOUBLE_EQ(pressure->GetReadingInUnits(), 98000.0);
    EXPECT_DOUBLE_EQ(pressure->DefaultInUnit(42), 101325.0);
}

// A temperature sensor hands its unit on to the next new one when it goes. A unit index outside the list
// in a file (7, of "C", "K" and "F") is damage: the record is refused, in either format, and the sensor
// that reading made keeps a unit of the list, so that a sensor made after it went shows a unit.
TEST_F(ScalarQuantityUnitsTest, AFilesTemperatureUnitOutsideTheListIsRefusedAndNeverHandedOn)
{
    TInstrumentTower* tower = NewTower();
    auto* thermometer =
        dynamic_cast<TTemperatureSensor*>(CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0));
    ASSERT_NE(thermometer, nullptr);
    thermometer->SetTemperatureUnits(2);
    // The unit field: key 87 x 200 + 0 = 17400 (F8 43), one byte, 2 ("F").
    std::string tagged = Save(*thermometer);
    const std::size_t unit = tagged.find(std::string("\x2A\xF8\x43\x01\x02", 5));
    ASSERT_NE(unit, std::string::npos);
    tagged[unit + 4] = 7;
    // The same in the old format: the thermometer's part is an int32, the unit, the temperature and the
    // count of copies.
    TOldSensorBytes old;
    old.Root(90, KindCode(TKind::Thermometer), "Thermometer 9", {{500, "Sensor Height (m)"}, {501, "Temperature (C)"}});
    old.Sensor(SensorKindIndex::Thermometer, tower->GetPlatform()->ObjectId);
    old.Value(int32_t{0});
    const std::size_t unitAt = old.Bytes.size();
    old.Value(int8_t{7});
    old.Value(21.5);
    old.Value(int32_t{1});
    Delete(thermometer);

    for (const bool legacyFile : {false, true}) {
        SCOPED_TRACE(legacyFile ? "old format" : "tagged format");
        bool loadOK = true;
        TTemperatureSensor* read = nullptr;
        if (legacyFile) {
            std::istringstream in(old.Bytes);
            TLegacyStream legacy(Project.get(), in);
            read = new TThermometer(Project.get(), legacy);
            loadOK = legacy.Ok;
            // The unit is the byte after the root's and the sensor's parts and the int32.
            EXPECT_EQ(legacy.RefusedAt, static_cast<int64_t>(unitAt)) << "the byte at fault";
        } else {
            read = Load<TThermometer>(tagged, loadOK);
        }
        ASSERT_NE(read, nullptr);
        EXPECT_FALSE(loadOK);
        EXPECT_NE(read->GetTemperatureUnitName(), "") << int(read->TemperatureUnits);
        Delete(read);
        auto* made = dynamic_cast<TTemperatureSensor*>(
            CreateSensorOfKind(SensorKindIndex::Thermometer, NewTower()->GetPlatform(), 0));
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->GetTemperatureUnitName(), "") << int(made->TemperatureUnits);
    }
}

// Every sensor of one quantity (each made by its record) refuses a project file whose unit index lies
// outside its quantity's list, the index just past the list and the byte 0xFF alike, and the refusal names
// the unit's own byte, not the end of the record. Each sensor's unit byte is found as the one-byte field of
// its record that differs between two saves, with the first and with the last unit of its list.
TEST_F(ScalarQuantityUnitsTest, AFilesUnitOutsideTheListIsRefusedNamingItsByteForEveryQuantity)
{
    TInstrumentTower* tower = NewTower();
    std::vector<TScalarSensor*> sensors;
    for (const TKindRecord* record : MadeSensorRecords())
        if (auto* sensor = dynamic_cast<TScalarSensor*>(MakeSensorOf(*record, Project.get(), tower->GetPlatform())))
            sensors.push_back(sensor);
    ASSERT_GE(sensors.size(), 2u) << "the pressure and the temperature at least";
    const auto saved = [&](bool lastUnits) {
        for (TScalarSensor* sensor : sensors)
            sensor->SetUnits(static_cast<int8_t>(lastUnits ? sensor->Quantity().Units.size() - 1 : 0));
        std::ostringstream out(std::ios::binary);
        EXPECT_TRUE(WriteProjectToStream(*Project, out));
        return out.str();
    };
    const std::string first = saved(false);
    const std::string file = saved(true);
    const std::vector<vortisan::fuzz::TStreamRecord> records = vortisan::fuzz::StreamRecords(file);
    const std::vector<vortisan::fuzz::TStreamRecord> firstRecords = vortisan::fuzz::StreamRecords(first);
    ASSERT_EQ(records.size(), firstRecords.size());
    struct TUnitByte
    {
        std::string Name;
        std::size_t At;
        std::size_t UnitCount;
    };
    std::vector<TUnitByte> unitBytes;
    for (TScalarSensor* sensor : sensors) {
        std::vector<std::size_t> found;
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (records[r].Kind != sensor->Kind || records[r].Fields.size() != firstRecords[r].Fields.size())
                continue;
            for (std::size_t f = 0; f < records[r].Fields.size(); ++f) {
                const vortisan::fuzz::TStreamRecord::TField& field = records[r].Fields[f];
                if (field.Length == 1 && file[field.Data] != first[firstRecords[r].Fields[f].Data])
                    found.push_back(field.Data);
            }
        }
        ASSERT_EQ(found.size(), 1u) << sensor->Name;
        unitBytes.push_back({sensor->Name, found.front(), sensor->Quantity().Units.size()});
    }
    Project.reset();
    Session().Reset();
    for (const TUnitByte& unit : unitBytes) {
        for (const unsigned char bad : {static_cast<unsigned char>(unit.UnitCount), static_cast<unsigned char>(0xFF)}) {
            SCOPED_TRACE(unit.Name + ", unit byte " + std::to_string(bad));
            std::string damaged = file;
            damaged[unit.At] = static_cast<char>(bad);
            std::istringstream in(damaged, std::ios::binary);
            std::unique_ptr<TProject> opened = ReadProjectFromStream(in);
            ASSERT_NE(opened, nullptr);
            EXPECT_FALSE(opened->LoadOK);
            EXPECT_EQ(opened->LoadStoppedAt, static_cast<int64_t>(unit.At));
            EXPECT_EQ(ProjectLoadProblem(opened.get()), "damaged at byte " + std::to_string(unit.At));
            opened.reset();
            Session().Reset();
        }
    }
}

// An old file's pressure unit outside the list (10 units, index 12) is refused as a temperature unit is,
// naming its byte: after the root's and the sensor's parts, two int32 and the elevation flag.
TEST_F(ScalarQuantityUnitsTest, AnOldFilesPressureUnitOutsideTheListIsRefusedAtItsByte)
{
    TInstrumentTower* tower = NewTower();
    TOldSensorBytes old;
    old.Root(91, KindCode(TKind::PressureSensor), "Pressure Sensor 9",
             {{500, "Sensor Height (m)"}, {501, "Pressure (Pa)"}});
    old.Sensor(SensorKindIndex::Pressure, tower->GetPlatform()->ObjectId);
    old.Value(int32_t{0});
    old.Value(int32_t{0});
    old.Value(uint8_t{0});
    const std::size_t unitAt = old.Bytes.size();
    for (const int8_t units : {int8_t{3}, int8_t{12}}) {
        SCOPED_TRACE(int(units));
        std::string bytes = old.Bytes;
        bytes += static_cast<char>(units);
        TOldSensorBytes rest;
        rest.Value(int8_t{0});
        rest.Value(0.0);
        rest.Value(98000.0);
        rest.Value(int32_t{1});
        bytes += rest.Bytes;
        std::istringstream in(bytes);
        TLegacyStream legacy(Project.get(), in);
        auto* read = new TPressureSensor(Project.get(), legacy);
        EXPECT_EQ(legacy.Ok, units == 3);
        EXPECT_EQ(int(read->PressureUnits), units == 3 ? 3 : 0) << "a unit of the list, kept";
        EXPECT_EQ(legacy.RefusedAt, units == 3 ? -1 : static_cast<int64_t>(unitAt));
        Delete(read);
    }
}

} // namespace
