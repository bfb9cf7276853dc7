#pragma once
// The base of the project's wind models: the wind-profile interface through which calculated-mode
// sensors, the wind field and the dispersion models ask for the mean wind, its components, the
// turbulence statistics and the turbulent kinetic energy at a height or at a point, without knowing
// which model answers. The surface-layer model is the one implementation.
//
// The wind models are horizontally homogeneous: each point form ignores x and y and calls its height
// form virtually with z, so a derived model overrides the height forms only. Heights are in metres
// above the ground, directions in radians.
#include "project/TModel.h"

#include <array>
#include <string_view>

// The codes of GetQuantity, in the order of the wind-quantity names.
namespace WindQuantity {
constexpr int Speed = 0;
constexpr int Direction = 1;
constexpr int U = 2;
constexpr int V = 3;
constexpr int W = 4;
constexpr int SigmaU = 5;
constexpr int SigmaV = 6;
constexpr int SigmaW = 7;
constexpr int CovarianceUW = 8;
constexpr int CovarianceVW = 9;
constexpr int TurbulentKineticEnergy = 10;
} // namespace WindQuantity

inline constexpr std::array<std::string_view, 11> WindQuantityNames{
    "Speed", "Direction", "U", "V", "W", "Sigma U", "Sigma V", "Sigma W", "u'w'", "v'w'", "TKE"};

class TWindModel : public TModel
{
public:
    // Changes of standard anemometers that a wind model notes with this code.
    static constexpr uint8_t SensorSetChanged = 57;

    TWindModel(TProject* project, TPoint position);
    TWindModel(TProject* project, TLegacyStream& legacy);
    TWindModel(TProject* project, TProjectStream& stream);
    ~TWindModel() override;

    // ---- The wind-profile interface, in slot order ----
    virtual double GetWindDirection() const;
    virtual double GetWindSpeed(const double& height) const;
    virtual double GetWindDirectionAt(const double& height) const;
    // Dispatches a quantity code to the operation that answers it; any other code answers 0.
    virtual double GetQuantity(const int& code, const double& height) const;
    virtual double GetWindComponentU(const double& height) const;
    virtual double GetWindComponentV(const double& height) const;
    virtual double GetWindComponentW(const double& height) const;
    virtual double GetCovarianceUW(const double& height) const;
    virtual double GetCovarianceVW(const double& height) const;
    virtual double GetSigmaU(const double& height) const;
    virtual double GetSigmaV(const double& height) const;
    virtual double GetSigmaW(const double& height) const;
    virtual double GetTurbulentKineticEnergy(const double& height) const;
    virtual double GetReferenceValue() const;
    virtual double GetWindSpeedAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetWindDirectionAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetQuantityAtPoint(const int& code, const double& x, const double& y, const double& z) const;
    virtual double GetProfileSpeed(const double& height) const = 0;
    virtual double GetWindComponentUAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetWindComponentVAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetWindComponentWAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetCovarianceUWAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetCovarianceVWAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetSigmaUAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetSigmaVAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetSigmaWAtPoint(const double& x, const double& y, const double& z) const;
    virtual double GetTurbulentKineticEnergyAtPoint(const double& x, const double& y, const double& z) const;

    // ---- Overrides ----
    void Write(TProjectStream& stream) const override;
    // Keeps the icon in the top right corner of the map.
    void CanvasResized(int width, int height) override;
    // Follows the standard anemometers: their set (change 57) and, in given mode, their readings and
    // placement (results not current).
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TWindModel>();
};

template <> TChangeInterest HeardChangesOf<TWindModel>();
