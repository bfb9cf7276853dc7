#pragma once
// The statistics engine of a sonic anemometer: it keeps the moments of one averaging period and the
// parameters derived from them (SonicStatistics.h does the numerics), and persists them inside its
// owner's record.
#include "atmosphere/TSensorInterfaces.h"
#include "sensors/SonicStatistics.h"

#include <cstdint>

class TMapObject;
class TProjectStream;

class TSonicCalculator
{
public:
    // The sonic anemometer's codes, which the calculator sends through its owner.
    static constexpr uint8_t StatisticChanged = TSonicReadout::StatisticChanged;
    static constexpr uint8_t SettingChanged = TSonicReadout::SettingChanged;

    explicit TSonicCalculator(TMapObject* owner);
    TSonicCalculator(TMapObject* owner, TProjectStream& stream);
    void Write(TProjectStream& stream) const;

    // ---- Setters: a changed statistic tells the owner (change 19), a changed format too (change 18) ----
    void SetMeanU(double value) { Set(S.MeanU, value); }
    void SetMeanV(double value) { Set(S.MeanV, value); }
    void SetMeanW(double value) { Set(S.MeanW, value); }
    void SetMeanT(double value) { Set(S.MeanT, value); }
    void SetUU(double value) { Set(S.UU, value); }
    void SetUV(double value) { Set(S.UV, value); }
    void SetUW(double value) { Set(S.UW, value); }
    void SetVV(double value) { Set(S.VV, value); }
    void SetVW(double value) { Set(S.VW, value); }
    void SetWW(double value) { Set(S.WW, value); }
    void SetUT(double value) { Set(S.UT, value); }
    void SetVT(double value) { Set(S.VT, value); }
    void SetWT(double value) { Set(S.WT, value); }
    void SetTT(double value) { Set(S.TT, value); }
    void SetZenithAngle(double value) { Set(S.ZenithAngle, value); }
    void SetInputRawProducts(bool raw);
    void SetOutputRawProducts(bool raw);

    // ---- Getters ----
    // Means; 0 when the magnitude is below 1e-8.
    double GetMeanU() const { return Snap(S.MeanU, 1e-8); }
    double GetMeanV() const { return Snap(S.MeanV, 1e-8); }
    double GetMeanW() const { return Snap(S.MeanW, 1e-8); }
    double GetMeanTemperature() const { return Snap(S.MeanT, 1e-8); }
    // Second moments: covariances from the stored raw products when the owner is in Unknown mode and the
    // output format is covariances, else what is stored; 0 when the magnitude is below 1e-10.
    double GetUU() const { return Moment(S.UU, S.MeanU, S.MeanU); }
    double GetUV() const { return Moment(S.UV, S.MeanU, S.MeanV); }
    double GetUW() const { return Moment(S.UW, S.MeanU, S.MeanW); }
    double GetVV() const { return Moment(S.VV, S.MeanV, S.MeanV); }
    double GetVW() const { return Moment(S.VW, S.MeanV, S.MeanW); }
    double GetWW() const { return Moment(S.WW, S.MeanW, S.MeanW); }
    double GetUT() const { return Moment(S.UT, S.MeanU, S.MeanT); }
    double GetVT() const { return Moment(S.VT, S.MeanV, S.MeanT); }
    double GetWT() const { return Moment(S.WT, S.MeanW, S.MeanT); }
    double GetTT() const { return Moment(S.TT, S.MeanT, S.MeanT); }
    double GetNeutralSigmaWRatio() const { return SonicStatistics::NeutralSigmaWRatio(S.SigmaWRatio, S.Z, S.L); }

    TSonicStatus ComputeSonicParameters(bool pitchRotation);
    TSonicStatus EstimateSonicStatistics(const TSonicModelSample& model, bool fromModel, bool storeGeographic);

    // The values, read freely; change the statistics through the setters.
    TSonicStatistics S;
    // How the last computation or estimate ended.
    TSonicStatus LastStatus = TSonicStatus::Complete;

private:
    void Set(double& field, double value);
    static double Snap(double value, double limit);
    double Moment(double stored, double a, double b) const;
    bool OwnerInUnknownMode() const;

    TMapObject* Owner; // not owned
};
