/*
 * Gives wind models their common behaviour: saving, icon placement, reaction to standard
 * anemometers and default answers to wind queries. A query by quantity code or by point is passed
 * on through virtual calls to the query by height, so an override of the height form changes both
 * routes. Anemometer events split in two: a change in the set of sensors is announced with
 * SensorSetChanged, while a changed reading or placement makes the results not valid. The codes in
 * HeardChangesOf and the cases in ObjectChanged have to stay in step.
 */
#include "atmosphere/TWindModel.h"

#include "mapobjects/TProjectStream.h"
#include "atmosphere/TSensorInterfaces.h"

TWindModel::TWindModel(TProject* project, TPoint position) : TModel(project, position)
{
    ClockedKind = ClockedKindCode::WindModel;
    // A new model has no results yet. A derived constructor that fills in usable starting values
    // sets the validity again afterwards, as the surface layer model does.
    SetValid(false);
}

TWindModel::TWindModel(TProject* project, TLegacyStream& legacy) : TModel(project, legacy)
{
    // The number 57 serves as a warning code here, while ObjectChanged sends it as a change code
    // through MarkChanged.
    SetWarningCode(SensorSetChanged, false);
}

TWindModel::TWindModel(TProject* project, TProjectStream& stream) : TModel(project, stream)
{
    // TModel has read its part by now. This class has no fields of its own, but Write names the
    // same class id at the same point, so reading and writing run in parallel.
    stream.SetClassID(ClassIDs::TWindModel);
}

TWindModel::~TWindModel() = default;

void TWindModel::Write(TProjectStream& stream) const
{
    TModel::Write(stream);
    stream.SetClassID(ClassIDs::TWindModel);
}

void TWindModel::CanvasResized(int width, int)
{
    // The icon keeps one free pixel column at the right edge: a map 800 wide and an icon 32 wide
    // give x = 767, so the icon covers 767 to 798. Width must be set first, which the derived
    // class does after this constructor.
    SetPosition(width - Width - 1, 1);
}

template <> TChangeInterest HeardChangesOf<TWindModel>()
{
    TChangeInterest heard;
    // Removed matters beyond anemometers: the surface layer model uses it to drop a deleted source
    // of whatever kind.
    heard.Hear({ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched, ChangeCode::GivenModeSwitched,
                ChangeCode::Moved, TSensorReadout::HeightChanged, TSensorReadout::HeightUnitChanged,
                TWindSpeedReadout::SpeedChanged, TWindDirectionReadout::DirectionChanged,
                TWindSpeedReadout::SpeedUnitChanged});
    return heard;
}

void TWindModel::ObjectChanged(TMapObject* sender, uint8_t code)
{
    // Readings of other sensor kinds have no effect here.
    if (sender == nullptr || sender->Kind != TKind::StandardAnemometer)
        return;
    switch (code) {
    case ChangeCode::Added:
    case ChangeCode::Removed:
    case ChangeCode::EnabledSwitched:
    case ChangeCode::GivenModeSwitched: MarkChanged(SensorSetChanged, true); break;
    case ChangeCode::Moved:
    case TSensorReadout::HeightChanged:
    case TSensorReadout::HeightUnitChanged:
    case TWindSpeedReadout::SpeedChanged:
    case TWindDirectionReadout::DirectionChanged:
    case TWindSpeedReadout::SpeedUnitChanged:
        // Calculated-mode sensors take their readings from a wind model, so reacting to them could
        // let a model outdate itself through its own output.
        if (sender->GivenMode == 0)
            SetValid(false);
        break;
    default: break;
    }
}

// ---- The wind-profile interface: base answers ---------------------------------------------------------

double TWindModel::GetWindDirection() const
{
    return 0.0;
}
double TWindModel::GetWindSpeed(const double&) const
{
    return 0.0;
}
double TWindModel::GetWindDirectionAt(const double&) const
{
    return 0.0;
}
double TWindModel::GetWindComponentU(const double&) const
{
    return 0.0;
}
double TWindModel::GetWindComponentV(const double&) const
{
    return 0.0;
}
double TWindModel::GetWindComponentW(const double&) const
{
    return 0.0;
}
double TWindModel::GetCovarianceUW(const double&) const
{
    return 0.0;
}
double TWindModel::GetCovarianceVW(const double&) const
{
    return 0.0;
}
double TWindModel::GetSigmaU(const double&) const
{
    return 0.0;
}
double TWindModel::GetSigmaV(const double&) const
{
    return 0.0;
}
double TWindModel::GetSigmaW(const double&) const
{
    return 0.0;
}
double TWindModel::GetTurbulentKineticEnergy(const double&) const
{
    return 0.0;
}
double TWindModel::GetReferenceValue() const
{
    return 0.01;
}

double TWindModel::GetQuantity(const int& code, const double& height) const
{
    // Code 5, for example, ends in the derived model's GetSigmaU. Zero is also a possible real
    // answer, so the result does not tell a caller that the code was unknown.
    switch (code) {
    case WindQuantity::Speed: return GetWindSpeed(height);
    case WindQuantity::Direction: return GetWindDirectionAt(height);
    case WindQuantity::U: return GetWindComponentU(height);
    case WindQuantity::V: return GetWindComponentV(height);
    case WindQuantity::W: return GetWindComponentW(height);
    case WindQuantity::SigmaU: return GetSigmaU(height);
    case WindQuantity::SigmaV: return GetSigmaV(height);
    case WindQuantity::SigmaW: return GetSigmaW(height);
    case WindQuantity::CovarianceUW: return GetCovarianceUW(height);
    case WindQuantity::CovarianceVW: return GetCovarianceVW(height);
    case WindQuantity::TurbulentKineticEnergy: return GetTurbulentKineticEnergy(height);
    default: return 0.0;
    }
}

double TWindModel::GetWindSpeedAtPoint(const double&, const double&, const double& z) const
{
    return GetWindSpeed(z);
}
double TWindModel::GetWindDirectionAtPoint(const double&, const double&, const double& z) const
{
    return GetWindDirectionAt(z);
}
double TWindModel::GetQuantityAtPoint(const int& code, const double&, const double&, const double& z) const
{
    // Going through GetQuantity keeps a derived model's own check there, such as the validity test
    // of the surface layer model, in force for points too.
    return GetQuantity(code, z);
}
double TWindModel::GetWindComponentUAtPoint(const double&, const double&, const double& z) const
{
    return GetWindComponentU(z);
}
double TWindModel::GetWindComponentVAtPoint(const double&, const double&, const double& z) const
{
    return GetWindComponentV(z);
}
double TWindModel::GetWindComponentWAtPoint(const double&, const double&, const double& z) const
{
    return GetWindComponentW(z);
}
double TWindModel::GetCovarianceUWAtPoint(const double&, const double&, const double& z) const
{
    return GetCovarianceUW(z);
}
double TWindModel::GetCovarianceVWAtPoint(const double&, const double&, const double& z) const
{
    return GetCovarianceVW(z);
}
double TWindModel::GetSigmaUAtPoint(const double&, const double&, const double& z) const
{
    return GetSigmaU(z);
}
double TWindModel::GetSigmaVAtPoint(const double&, const double&, const double& z) const
{
    return GetSigmaV(z);
}
double TWindModel::GetSigmaWAtPoint(const double&, const double&, const double& z) const
{
    return GetSigmaW(z);
}
double TWindModel::GetTurbulentKineticEnergyAtPoint(const double&, const double&, const double& z) const
{
    return GetTurbulentKineticEnergy(z);
}
