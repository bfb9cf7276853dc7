/*
 * Keeps one averaging period's sonic moments and derived parameters in S, loads and stores them as
 * a keyed block, and passes the numerical work to SonicStatistics. Setters write S and then notify
 * the owner, but do not recompute anything. Getters read S through Moment and Snap, so what they
 * return can differ from what is stored. The owner's mode decides both how moments are read and
 * which flag an estimate receives.
 */
#include "sensors/TSonicCalculator.h"

#include "mapobjects/TMapObject.h"
#include "mapobjects/TProjectStream.h"

#include <cmath>

TSonicCalculator::TSonicCalculator(TMapObject* owner) : Owner(owner)
{}

TSonicCalculator::TSonicCalculator(TMapObject* owner, TProjectStream& stream) : Owner(owner)
{
    stream.SetClassID(ClassIDs::TSonicCalculator);
    stream.ReadByte(0, S.Reserved);
    stream.ReadBool(1, S.Valid);
    // The position in this table fixes the key: WindSpeed is 2, UStar is 5, MeanU is 15 and
    // ZenithAngle is 31. Inserting or reordering an entry would make existing records load into
    // the wrong fields, and Write must keep the same order.
    double* const doubles[] = {&S.WindSpeed,
                               &S.WindDirection,
                               &S.ReservedValue,
                               &S.UStar,
                               &S.TStar,
                               &S.Zo,
                               &S.L,
                               &S.SigmaU,
                               &S.SigmaV,
                               &S.SigmaW,
                               &S.SigmaURatio,
                               &S.SigmaVRatio,
                               &S.SigmaWRatio,
                               &S.MeanU,
                               &S.MeanV,
                               &S.MeanW,
                               &S.MeanT,
                               &S.UU,
                               &S.UV,
                               &S.UW,
                               &S.VV,
                               &S.VW,
                               &S.WW,
                               &S.UT,
                               &S.VT,
                               &S.WT,
                               &S.TT,
                               &S.Z,
                               &S.DirectionOffset,
                               &S.ZenithAngle};
    int field = 2;
    for (double* value : doubles)
        stream.ReadDouble(field++, *value);
    // Records without these keys still load: heat flux 0, covariances as output and raw products
    // as input.
    stream.ReadDoubleDefault(32, S.HeatFlux, 0.0);
    stream.ReadBoolDefault(33, S.OutputRawProducts, false);
    stream.ReadBoolDefault(34, S.InputRawProducts, true);
}

void TSonicCalculator::Write(TProjectStream& stream) const
{
    stream.SetClassID(ClassIDs::TSonicCalculator);
    stream.WriteByte(0, S.Reserved);
    stream.WriteBool(1, S.Valid);
    // Same order as in the reading constructor, with HeatFlux added at the end so that the running
    // key reaches 32 for it. The two flags then follow at 33 and 34.
    const double doubles[] = {S.WindSpeed,
                              S.WindDirection,
                              S.ReservedValue,
                              S.UStar,
                              S.TStar,
                              S.Zo,
                              S.L,
                              S.SigmaU,
                              S.SigmaV,
                              S.SigmaW,
                              S.SigmaURatio,
                              S.SigmaVRatio,
                              S.SigmaWRatio,
                              S.MeanU,
                              S.MeanV,
                              S.MeanW,
                              S.MeanT,
                              S.UU,
                              S.UV,
                              S.UW,
                              S.VV,
                              S.VW,
                              S.WW,
                              S.UT,
                              S.VT,
                              S.WT,
                              S.TT,
                              S.Z,
                              S.DirectionOffset,
                              S.ZenithAngle,
                              S.HeatFlux};
    int field = 2;
    for (double value : doubles)
        stream.WriteDouble(field++, value);
    stream.WriteBool(33, S.OutputRawProducts);
    stream.WriteBool(34, S.InputRawProducts);
}

void TSonicCalculator::Set(double& field, double value)
{
    // An exact comparison: even the smallest difference counts as a change, while setting the same
    // value again sends nothing.
    if (field == value)
        return;
    // Stored before the notification, so an owner that reads the statistic while handling the
    // change gets the new value.
    field = value;
    if (Owner != nullptr)
        Owner->NotifyChanged(StatisticChanged, false);
}

void TSonicCalculator::SetInputRawProducts(bool raw)
{
    if (S.InputRawProducts == raw)
        return;
    S.InputRawProducts = raw;
    if (Owner != nullptr)
        Owner->NotifyChanged(SettingChanged, false);
}

void TSonicCalculator::SetOutputRawProducts(bool raw)
{
    if (S.OutputRawProducts == raw)
        return;
    S.OutputRawProducts = raw;
    if (Owner != nullptr)
        Owner->NotifyChanged(SettingChanged, false);
}

double TSonicCalculator::Snap(double value, double limit)
{
    // The limit itself is not snapped. A NaN fails the comparison and is returned unchanged.
    return std::fabs(value) < limit ? 0.0 : value;
}

bool TSonicCalculator::OwnerInUnknownMode() const
{
    // Without an owner the answer is false, so moments are returned as stored.
    return Owner != nullptr && Owner->GivenMode == 1;
}

double TSonicCalculator::Moment(double stored, double a, double b) const
{
    // The mean of a product less the product of the means is the covariance: a stored UU of 25.5
    // with a mean U of 5 gives 25.5 - 25 = 0.5. Snapping comes after the subtraction, so a tiny
    // rounding remainder reads as 0.
    const double value = OwnerInUnknownMode() && !S.OutputRawProducts ? stored - a * b : stored;
    return Snap(value, 1e-10);
}

TSonicStatus TSonicCalculator::ComputeSonicParameters(bool pitchRotation)
{
    LastStatus = SonicStatistics::ComputeParameters(S, pitchRotation);
    return LastStatus;
}

TSonicStatus TSonicCalculator::EstimateSonicStatistics(const TSonicModelSample& model, bool fromModel,
                                                       bool storeGeographic)
{
    // The last argument is true for an owner outside Unknown mode, and also when there is no
    // owner.
    LastStatus = SonicStatistics::EstimateStatistics(S, model, fromModel, storeGeographic, !OwnerInUnknownMode());
    return LastStatus;
}
