#pragma once
// The vertical plot the user places: a cross-section of virtual sensors between two map points.
#include "platforms/TVerticalPlot.h"

class TCrossSectionPlot : public TVerticalPlot
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 21;
    TCrossSectionPlot(TProject* project, TPoint start, TPoint end);
    TCrossSectionPlot(const TCrossSectionPlot& source);
    TCrossSectionPlot(TProject* project, TLegacyStream& legacy);
    TCrossSectionPlot(TProject* project, TProjectStream& stream);
    ~TCrossSectionPlot() override;

    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    bool IsVisibleInCurrentMode() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TCrossSectionPlot>();
    TMapObject* Clone() const override;

private:
    void SetIdentity();
};

template <> TChangeInterest HeardChangesOf<TCrossSectionPlot>();
