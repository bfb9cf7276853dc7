/*
 * Provides the common base of the fields that belong to an atmosphere, and three simple fields
 * built on it. A new field gets its atmosphere in the constructor, while a loaded one has none
 * until ResolveLinks finds it. When the atmosphere moves, ObjectChanged has UpdateScreenPosition
 * copy the new position and announce the move in turn. Saving and loading go class by class from
 * the base outwards, each under its own class id.
 */
#include "atmosphere/TPhysicalField.h"

#include "atmosphere/TAtmosphere.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"

// ---- TPhysicalField ---------------------------------------------------------------------------------

void TPhysicalField::SetIdentity(bool legacy)
{
    // The stream constructor does not run this, so a default added here does not reach loaded
    // fields.
    Family = FamilyCode::PhysicalField;
    Deletable = false;
    ShowsNotEnabledNotice = false;
    GivenModeAllowed = true;
    Valid = false;
    SetUpDone = !legacy;
}

TPhysicalField::TPhysicalField(TProject* project, TAtmosphere* atmosphere, bool legacy)
    : TMapObject(project), Atmosphere(atmosphere)
{
    SetIdentity(legacy);
    UpdateScreenPosition();
}

TPhysicalField::TPhysicalField(TProject* project, TProjectStream& stream) : TMapObject(project, stream)
{
    // Slot numbers and types must match Write pair by pair; SetupInteger1, for example, is slot 5
    // in both.
    stream.SetClassID(ClassIDs::TPhysicalField);
    stream.ReadByte(0, ReservedFlag0);
    stream.ReadBool(1, ShowInSummary);
    stream.ReadBool(2, InUse);
    stream.ReadByte(3, ReservedFlag3);
    stream.ReadByte(4, ReservedFlag4);
    stream.ReadInt32(5, SetupInteger1);
    stream.ReadInt32(6, SetupInteger2);
}

TPhysicalField::~TPhysicalField()
{
    // Drops the link without deleting anything, as the field does not own its atmosphere.
    Atmosphere = nullptr;
}

void TPhysicalField::Write(TProjectStream& stream) const
{
    TMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TPhysicalField);
    stream.WriteByte(0, ReservedFlag0);
    stream.WriteBool(1, ShowInSummary);
    stream.WriteBool(2, InUse);
    stream.WriteByte(3, ReservedFlag3);
    stream.WriteByte(4, ReservedFlag4);
    stream.WriteInt32(5, SetupInteger1);
    stream.WriteInt32(6, SetupInteger2);
}

void TPhysicalField::ResolveLinks()
{
    // The result is null when the project has no atmosphere, and UpdateScreenPosition then does
    // nothing.
    Atmosphere = dynamic_cast<TAtmosphere*>(FindMapObjectOfKind(TKind::Atmosphere));
    UpdateScreenPosition();
}

void TPhysicalField::UpdateScreenPosition()
{
    if (Atmosphere == nullptr)
        return;
    const TPoint position = Atmosphere->GetPosition();
    // An unchanged position sends no Moved notice, so repeated calls stay silent.
    if (position == ScreenPosition)
        return;
    ScreenPosition = position;
    MarkChanged(ChangeCode::Moved, true);
}

template <> TChangeInterest HeardChangesOf<TPhysicalField>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // These are the two codes that ObjectChanged below acts on.
    heard.Hear({ChangeCode::Removed, ChangeCode::Moved});
    return heard;
}

void TPhysicalField::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TMapObject::ObjectChanged(sender, code);
    // The atmosphere owns the fields, but a forced deletion can take it first: never keep a freed one.
    if (sender != nullptr && sender == Atmosphere && code == ChangeCode::Removed)
        Atmosphere = nullptr;
    // A notice from any atmosphere passes this test, but the position is read from the linked one,
    // so a field without a link stays where it is.
    if (code == ChangeCode::Moved && sender != nullptr && sender->Kind == TKind::Atmosphere)
        UpdateScreenPosition();
}

void TPhysicalField::NotifyDataChanged()
{
    MarkChanged(ChangeCode::ModelCalculated, true);
}

bool TPhysicalField::HasChannels(TMapObject*) const
{
    return false;
}

void TPhysicalField::WriteSummary(TStringList& list) const
{
    if (!InUse)
        return;
    const bool computed = GivenMode != 0;
    auto* self = const_cast<TPhysicalField*>(this); // the channel texts are produced by non-const slots
    for (int i = 0; i < DataBus->Count(); ++i) {
        TDataChannel* channel = DataBus->GetChannel(i);
        // In given mode only input channels and those that can be given are listed; in computed
        // mode every channel is.
        if (!computed && channel->Mode != ChannelMode::Input && channel->Mode != ChannelMode::GivenOrCalculated)
            continue;
        std::string line = BlankText + channel->Label + NameSeparatorText;
        // Channel 0 carries the given suffix even in computed mode. With three valid channels
        // there, channel 0 reads as given and channels 1 and 2 as calculated. A missing value gets
        // no suffix.
        if (IsValidChannel(channel))
            line += self->GetChannelTextDefault(channel) + (computed && i > 0 ? CalculatedSuffixText : GivenSuffixText);
        else
            line += GetMissingValueText(channel);
        list.Add(std::move(line), PlainLineTag);
    }
}

// ---- The placeholder fields -------------------------------------------------------------------------

namespace {

// Must run after the base constructor and before AddToProject, so that the field has its kind and
// name when it joins the project.
template <class Field> void SetPlaceholderIdentity(Field& field, TKind kind, const char* name)
{
    field.Kind = KindCode(kind);
    field.ShowInSummary = false;
    field.BaseName = field.Name = name;
}

} // namespace

TMoistureField::TMoistureField(TProject* project, TAtmosphere* atmosphere, bool legacy)
    : TPhysicalField(project, atmosphere, legacy)
{
    SetPlaceholderIdentity(*this, TKind::MoistureField, "Moisture Field");
    AddToProject(true);
}

TMoistureField::TMoistureField(TProject* project, TProjectStream& stream) : TPhysicalField(project, stream)
{
    // The class has no slots of its own, so only the id is set, just as in Write.
    stream.SetClassID(TMoistureField::ClassID);
    AddLoadedToProject();
}

void TMoistureField::Write(TProjectStream& stream) const
{
    TPhysicalField::Write(stream);
    stream.SetClassID(TMoistureField::ClassID);
}

TRadiationField::TRadiationField(TProject* project, TAtmosphere* atmosphere, bool legacy)
    : TPhysicalField(project, atmosphere, legacy)
{
    SetPlaceholderIdentity(*this, TKind::RadiationField, "Radiation Field");
    AddToProject(true);
}

TRadiationField::TRadiationField(TProject* project, TProjectStream& stream) : TPhysicalField(project, stream)
{
    stream.SetClassID(TRadiationField::ClassID);
    AddLoadedToProject();
}

void TRadiationField::Write(TProjectStream& stream) const
{
    // The base part goes first and the own id last, the order in which the stream constructor
    // reads them.
    TPhysicalField::Write(stream);
    stream.SetClassID(TRadiationField::ClassID);
}

TSoundField::TSoundField(TProject* project, TAtmosphere* atmosphere, bool legacy)
    : TPhysicalField(project, atmosphere, legacy)
{
    SetPlaceholderIdentity(*this, TKind::SoundField, "Sound Field");
    AddToProject(true);
}

TSoundField::TSoundField(TProject* project, TProjectStream& stream) : TPhysicalField(project, stream)
{
    stream.SetClassID(TSoundField::ClassID);
    // Comes last, when the base constructors have read their values.
    AddLoadedToProject();
}

void TSoundField::Write(TProjectStream& stream) const
{
    TPhysicalField::Write(stream);
    stream.SetClassID(TSoundField::ClassID);
}
