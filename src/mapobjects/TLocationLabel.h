#pragma once
// A location label marks a named place: a small marker square with a cross at the location and the
// label's name beside it in a font of its own, left or right of the marker and above or below it. Its
// description lines go into the project report. Labels follow group rotation and rescaling.
#include "mapobjects/TCanvas.h"
#include "mapobjects/TRotatableMapObject.h"

#include <string>
#include <vector>

class TLocationLabel : public TRotatableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 41;
    static constexpr uint8_t LabelChanged = 67;
    static inline const std::string LabelBaseName = "Location Label";
    static inline const std::string UnspecifiedName = "Unspecified Location";

    TLocationLabel(TProject* project, TPoint position);
    TLocationLabel(const TLocationLabel& source);
    TLocationLabel(TProject* project, TLegacyStream& legacy);
    TLocationLabel(TProject* project, TProjectStream& stream);
    ~TLocationLabel() override;

    // ---- Settings (the label dialog) ----
    void SetLabelLeft(bool left);
    void SetLabelUpper(bool upper);
    void SetShowMarker(bool show);
    void SetFont(const TFont& font);
    // TextLeft and TextTop from the position, the placement and the measured text.
    void UpdateLayout();
    // The text's box: (TextLeft, TextTop) to (TextLeft + TextWidth, TextTop + TextHeight).
    TRect GetTextRect() const { return TRect{TextLeft, TextTop, TextLeft + TextWidth, TextTop + TextHeight}; }

    // ---- Overrides ----
    void Draw(QPainter* canvas) override;
    void DrawOutline(bool& alsoWindow) override;
    void SetName(const std::string& name) override;
    bool HitTest(int x, int y) const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void WriteSummary(TStringList& list) const override;
    QRegion CreateRegion() const override;
    TMapObject* Clone() const override;
    void SetPosition(double x, double y) override;
    void DragTo(TMessage& message) override;
    void AttachToProject(TMessage& message) override;
    // Group rotation and rescaling move the text with the location.
    void ApplyRotation() override;
    void RescaleAboutPivot() override;
    void Write(TProjectStream& stream) const override;

    // ---- Fields, in their file order ----
    bool LabelLeft = false;
    bool LabelUpper = false;
    bool ShowMarker = true;
    int32_t TextLeft = 0;
    int32_t TextTop = 0;
    int32_t TextWidth = 0;
    int32_t TextHeight = 0;
    std::vector<std::string> Description;
    TFont Font;

private:
    void MeasureText();
    void JoinLabelList();
    void Fail();
};

// Every location label of the current project.
const std::vector<TMapObject*>& LocationLabelList();
