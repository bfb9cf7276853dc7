/*
 * Holds the settings of a vertical profile: the heights sampled, how the plot is drawn, and how
 * results are saved at each step. A new platform sets its range and then creates its locations,
 * while a loaded one takes its values from keyed fields or, for a legacy file, from
 * FinishLegacyRead. Write and the keyed constructor must agree on every key and type. During a run
 * the header and the value blocks are written by separate calls.
 */
#include "platforms/TProfilePlatform.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TProjectStream.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"

TProfilePlatform::TProfilePlatform(TProject* project, TMapObject* carrier) : T1DPlatform(project, carrier)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // Count and range must be set before CreateLocations is called. Ten locations from 1 m to 10 m
    // leave nine gaps of 1 m.
    LocationCount = 10;
    StartHeight = 1.0;
    EndHeight = 10.0;
    FilePrefix = DefaultPrefix;
    CreateLocations();
    AddToProject(true);
}

TProfilePlatform::TProfilePlatform(TProject* project, TLegacyStream& legacy) : T1DPlatform(project, legacy)
{
    // Only the identity is set here; the plot and output settings of a legacy file are read later,
    // in FinishLegacyRead. Setting the identity after the base class has read makes these values
    // win over anything it loaded.
    SetIdentity();
    AddLoadedToProject();
}

TProfilePlatform::TProfilePlatform(TProject* project, TProjectStream& stream) : T1DPlatform(project, stream)
{
    SetIdentity();
    // These repeat output settings of the platform base; read last, they take precedence.
    stream.SetClassID(TProfilePlatform::ClassID);
    // The separator is stored as a byte, so it passes through a uint8_t on its way to the char
    // member.
    uint8_t delimiter = ',';
    stream.ReadByteDefault(0, ShowMarkers, 1);
    stream.ReadByteDefault(1, ShowLines, 1);
    stream.ReadByteDefault(2, ShowLabels, 0);
    stream.ReadByteDefault(3, SaveDataEachStep, 0);
    stream.ReadByteDefault(4, delimiter, ',');
    Delimiter = static_cast<char>(delimiter);
    stream.ReadInt32Default(5, FileIndex, 0);
    stream.ReadInt32Default(6, Reserved11, 0);
    stream.ReadStringDefault(7, FilePrefix, DefaultPrefix);
    stream.ReadStringDefault(8, DataFolder, Session().Program.Folders.DataOutputFolder);
    stream.ReadStringDefault(9, DataExtension, ".dat");
    stream.ReadStringDefault(10, DataFileDisplayName, "");
    stream.ReadString(11, DataFileName);
    stream.ReadByteDefault(12, SaveImagesEachStep, 0);
    stream.ReadStringDefault(13, ImageFolder, Session().Program.Folders.ImageOutputFolder);
    stream.ReadStringDefault(14, ImageExtension, ".bmp");
    stream.ReadStringDefault(15, ImageFileName, "");
    // The warning is not read from these fields but follows from the saving switch, so it is set
    // once field 3 has had its say.
    SetWarningCode(SavingWarning, SaveDataEachStep != 0);
    AddLoadedToProject();
}

TProfilePlatform::~TProfilePlatform() = default;

void TProfilePlatform::SetIdentity()
{
    Kind = KindCode(TKind::ProfilePlatform);
    Deletable = false;
    ShowsNotEnabledNotice = false;
    PlatformKind = PlatformLayout::Profile;
    GivenModeAllowed = false;
}

void TProfilePlatform::Write(TProjectStream& stream) const
{
    T1DPlatform::Write(stream);
    // The base part is written under its own class, so the class must be set again before these
    // keys. Keys 0 to 15 are taken; a further setting needs a new key, with a default on reading
    // for files that lack it.
    stream.SetClassID(TProfilePlatform::ClassID);
    stream.WriteByte(0, ShowMarkers);
    stream.WriteByte(1, ShowLines);
    stream.WriteByte(2, ShowLabels);
    stream.WriteByte(3, SaveDataEachStep);
    stream.WriteByte(4, static_cast<uint8_t>(Delimiter));
    stream.WriteInt32(5, FileIndex);
    stream.WriteInt32(6, Reserved11);
    stream.WriteString(7, FilePrefix);
    stream.WriteString(8, DataFolder);
    stream.WriteString(9, DataExtension);
    stream.WriteString(10, DataFileDisplayName);
    stream.WriteString(11, DataFileName);
    stream.WriteByte(12, SaveImagesEachStep);
    stream.WriteString(13, ImageFolder);
    stream.WriteString(14, ImageExtension);
    stream.WriteString(15, ImageFileName);
}

void TProfilePlatform::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    // Version 17 and older carry none of these fields, so this branch reads nothing from the
    // stream and fills in defaults. From version 18 on the values have no keys and are known only
    // by position: changing the order of the reads would shift every value after it.
    if (version < 18) {
        ShowMarkers = ShowLines = 1;
        ShowLabels = 0;
        SaveDataEachStep = 0;
        Delimiter = ',';
        FileIndex = Reserved11 = 0;
        FilePrefix = DefaultPrefix;
        DataFolder = Session().Program.Configuration != nullptr ? Session().Program.Configuration->OutputFolder : "";
        DataExtension = ".dat";
        DataFileDisplayName.clear();
        DataFileName.clear();
    } else {
        uint8_t delimiter = ',';
        legacy.ReadByte(ShowMarkers);
        legacy.ReadByte(ShowLines);
        legacy.ReadByte(ShowLabels);
        legacy.ReadByte(SaveDataEachStep);
        legacy.ReadByte(delimiter);
        Delimiter = static_cast<char>(delimiter);
        legacy.ReadInt32(FileIndex);
        legacy.ReadInt32(Reserved11);
        legacy.ReadString(FilePrefix);
        legacy.ReadString(DataFolder);
        legacy.ReadString(DataExtension);
        legacy.ReadString(DataFileDisplayName);
        legacy.ReadString(DataFileName);
        TMapObject::FinishLegacyRead(legacy, version);
    }
    // Neither branch reads image settings from a legacy file, so they are set here for all
    // versions.
    SaveImagesEachStep = 0;
    ImageFileName.clear();
    ImageExtension = ".jpg";
    ImageFolder = Session().Program.Folders.ImageOutputFolder;
    ImageFileName2.clear();
}

// Like the two setters below, it reports a change only when the value differs, so setting the same
// value again does not mark the project or wake listeners.
void TProfilePlatform::SetShowMarkers(uint8_t on)
{
    if (on != ShowMarkers) {
        ShowMarkers = on;
        MarkChanged(PlotSettingsChanged, true);
    }
}

void TProfilePlatform::SetShowLines(uint8_t on)
{
    if (on != ShowLines) {
        ShowLines = on;
        MarkChanged(PlotSettingsChanged, true);
    }
}

void TProfilePlatform::SetShowLabels(uint8_t on)
{
    if (on != ShowLabels) {
        ShowLabels = on;
        MarkChanged(PlotSettingsChanged, true);
    }
}

double TProfilePlatform::GetSpacingInUnits() const
{
    // N locations have N - 1 gaps: ten from 1 m to 10 m give 9 / 9 = 1 m, then divided by the unit
    // factor. A single location has no gap and returns 0, which also avoids dividing by zero.
    return LocationCount > 1 ? (EndHeight - StartHeight) / (LocationCount - 1) / HeightUnitFactor() : 0.0;
}

void TProfilePlatform::WriteSummary(TStringList& list) const
{
    const std::string unit(UnitName(HeightUnitNames, HeightUnit));
    list.Add(" Plot data:", StateLineTag);
    list.Add("     Points: " + std::to_string(LocationCount));
    list.Add("     Start height (" + unit + "): " + FormatValue(GetStartHeightInUnits()));
    list.Add("     End height (" + unit + "): " + FormatValue(GetEndHeightInUnits()));
    list.Add("     Spacing (" + unit + "): " + FormatValue(GetSpacingInUnits()));
    // Calls TSensorPlatform directly, so any summary lines of T1DPlatform are left out in favour
    // of those above.
    TSensorPlatform::WriteSummary(list);
}

// Writes the header alone; the values follow through SaveStepOutput, one block per call.
void TProfilePlatform::WriteDataFile()
{
    WriteProfileHeader();
}

void TProfilePlatform::SaveStepOutput()
{
    WriteProfileBlock();
}
