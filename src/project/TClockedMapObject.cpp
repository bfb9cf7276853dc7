/*
 * Keeps the activation switch of simulation objects beside the enabled state, and stores both in
 * project files. Switching activity sets or clears a warning code, which the warning list later
 * turns into text.
 */
#include "project/TClockedMapObject.h"

#include "mapobjects/TProjectStream.h"

TClockedMapObject::TClockedMapObject(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    Valid = false;
}

TClockedMapObject::TClockedMapObject(const TClockedMapObject& source)
    : TMoveableMapObject(source), Active(source.Active), EnabledAtSave(source.EnabledAtSave),
      ClockedKind(source.ClockedKind), ReservedValue(source.ReservedValue)
{}

TClockedMapObject::TClockedMapObject(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    // The old record has no field keys, so these reads must keep this order; the kind comes before
    // the reserved value, unlike keys 2 and 3 below.
    legacy.ReadBool(Active);
    legacy.ReadBool(EnabledAtSave);
    legacy.ReadByte(ClockedKind);
    legacy.ReadFloat(ReservedValue);
}

TClockedMapObject::TClockedMapObject(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TClockedMapObject);
    stream.ReadBool(0, Active);
    stream.ReadBool(1, EnabledAtSave);
    stream.ReadFloat(2, ReservedValue);
    stream.ReadByte(3, ClockedKind);
}

TClockedMapObject::~TClockedMapObject() = default;

void TClockedMapObject::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    // Keys 0 to 3 belong to this class block and must match the reading constructor in number and
    // type.
    stream.SetClassID(ClassIDs::TClockedMapObject);
    stream.WriteBool(0, Active);
    stream.WriteBool(1, EnabledAtSave);
    stream.WriteFloat(2, ReservedValue);
    stream.WriteByte(3, ClockedKind);
}

void TClockedMapObject::SetEnabled(bool enabled)
{
    // A call that changes nothing also leaves EnabledAtSave as it was read.
    if (enabled == Enabled)
        return;
    TMoveableMapObject::SetEnabled(enabled);
    EnabledAtSave = enabled;
}

void TClockedMapObject::SetActive(bool active)
{
    if (active == Active)
        return;
    Active = active;
    // Flag and warning are both up to date before the change is announced.
    SetWarningCode(InactiveWarning, !active);
    MarkChanged(ChangeCode::Activation, true);
}

void TClockedMapObject::AppendWarningMessages(TStringList& list) const
{
    TMoveableMapObject::AppendWarningMessages(list);
    // A disabled object keeps the code but lists no message.
    if (Enabled && WarningCodes.Has(InactiveWarning))
        list.Add(Name + ": has been inactivated.");
}
