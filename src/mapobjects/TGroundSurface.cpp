/*
 * Holds the ground's values on behalf of the project and keeps the project's MapSurface pointer in
 * step with the object's life. Whichever constructor runs, it ends in EnterInProject, and the
 * destructor takes the entry back. The setters check or adjust a value and store it, and several
 * then report it through MarkChanged or a project message.
 */
#include "mapobjects/TGroundSurface.h"

#include "mapobjects/Strings.h"
#include "platform/Prompter.h"
#include "platform/TMessageQueue.h"
#include "project/TProject.h"

#include <cmath>

TGroundSurface::TGroundSurface(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    EnterInProject();
}

TGroundSurface::TGroundSurface(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    EnterInProject();
}

TGroundSurface::TGroundSurface(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    EnterInProject();
}

void TGroundSurface::EnterInProject()
{
    if (Project != nullptr)
        Project->MapSurface = this;
}

TGroundSurface::~TGroundSurface()
{
    // A surface created later takes over the pointer, so deleting the earlier one must leave that
    // newer entry alone.
    if (Project != nullptr && Project->MapSurface == this)
        Project->MapSurface = nullptr;
}

bool TGroundSurface::SetZo(double zo)
{
    // Exactly 0.15 passes; a refused value leaves Zo as it was and reports no change.
    if (zo > MaximumZo && !ZoOverride) {
        CurrentPrompter().MessageBox("Maximum Zo is 15 cm unless you override the limit.", WarningCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Warning);
        return false;
    }
    if (zo != Zo) {
        Zo = zo;
        MarkChanged(37, true);
    }
    return true;
}

void TGroundSurface::SetZoValid(bool valid)
{
    SetErrorCode(ZoNotUsableError, !valid);
    MarkChanged(98, true);
}

void TGroundSurface::SetRoughnessUnknown(bool unknown)
{
    const uint8_t value = unknown ? 1 : 0;
    if (value == RoughnessUnknown)
        return;
    RoughnessUnknown = value;
    MarkChanged(88, true);
}

void TGroundSurface::SetTemperature(double celsius)
{
    if (celsius < -270.0)
        celsius = -270.0;
    if (std::fabs(celsius) < 1e-5)
        celsius = 0.0;
    Temperature = celsius;
    // The test sees the clamped value: -300 is stored as -270 and still warns. Passing the
    // condition on every call lets a value back within -100 to 100 withdraw the warning.
    SetWarningCode(51, celsius < -100.0 || celsius > 100.0);
    TemperatureValid = true;
}

void TGroundSurface::SetTemperatureValid(bool valid)
{
    TemperatureValid = valid;
    MarkChanged(99, true);
}

void TGroundSurface::SetColor(uint32_t color)
{
    MapColor = color;
    if (Project != nullptr)
        Project->SendMessage(WM_USER_SET_MAP_COLOR, 0, static_cast<intptr_t>(color));
}
