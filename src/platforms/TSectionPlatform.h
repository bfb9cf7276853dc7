#pragma once
// The upright grid of a cross-section plot or an integrated-horizontal-flux sensor: nx columns along
// the carrier's line, start and end points included, and ny rows from the end height (row 0, the top)
// down to the start height. It also keeps the cell geometry the flux integral needs.
#include "platforms/T2DPlatform.h"

class TSectionPlatform : public T2DPlatform
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 75;
    static constexpr int EndHeightError = 14;

    TSectionPlatform(TProject* project, TMapObject* carrier);
    TSectionPlatform(TProject* project, TLegacyStream& legacy);
    TSectionPlatform(TProject* project, TProjectStream& stream);
    ~TSectionPlatform() override;

    // ---- Heights (metres in the fields, the height unit in the setters) ----
    void SetStartHeightInUnits(double value);
    void SetEndHeightInUnits(double value);
    double GetStartHeightInUnits() const { return StartHeight / HeightUnitFactor(); }
    double GetEndHeightInUnits() const { return EndHeight / HeightUnitFactor(); }
    // Moves the end height to give rows the spacing; the errors stay as they are.
    void SetVerticalSpacingInUnits(double value);
    double GetSpacingInUnits() const;
    double HeightUnitFactor() const;

    // ---- The carrier's line (map pixels) ----
    void SetEndPoint(TDoublePoint point);
    TDoublePoint GetEndPoint() const;

    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void WriteSummary(TStringList& list) const override;
    void CreateLocations() override;

    double StartHeight = 1.0;
    double EndHeight = 10.0;
    // The cells between grid points (metres, square metres); derived, 0 until first computed.
    double CellWidth = 0.0;
    double CellHeight = 0.0;
    double CellArea = 0.0;
    // A bottom cell reaching down to the ground.
    double BottomCellArea = 0.0;

private:
    void SetIdentity();
    void StoreHeight(double& field, double height, int error);
    // Row 0 at the end height, row ny - 1 at the start height.
    void DistributeHeights();
    void ComputeCellGeometry();
};
