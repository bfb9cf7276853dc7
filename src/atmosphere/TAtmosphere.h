#pragma once
// The atmosphere: the project's one view of the air, shown as an icon near the top left of the map. It
// creates and keeps the seven physical fields, the surface-layer wind model and a point platform of its
// own; other objects reach the fields and the wind model through it (the project keeps a reference to
// the atmosphere). It also lines up its own icon and the icons of the models along the top of the map.
//
// The atmosphere does not own the objects it refers to: each is an ordinary object of the object list,
// written to the project file by itself and deleted with the project. After loading, ResolveLinks finds
// them again; a project without one of them does not load.
#include "mapobjects/TMoveableMapObject.h"

#include <QImage>

#include <cstdint>

class TPhysicalField;
class TConcentrationField;
class TPressureField;
class TTemperatureField;
class TWindField;
class TWindModel;
class TMOSurfaceLayerModel;

class TAtmosphere : public TMoveableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 5;
    // Where a project's atmosphere stands.
    static constexpr TPoint HomePosition{80, 5};
    // The distance between neighbouring model icons.
    static constexpr int ModelIconSpacing = 35;

    // A new atmosphere with its fields, its point platform and (without `legacy`) its wind model.
    // `legacy` is set when an old project file is read: that file brings its own wind model.
    TAtmosphere(TProject* project, TPoint position, bool legacy = false);
    TAtmosphere(TProject* project, TProjectStream& stream);
    ~TAtmosphere() override;

    void Write(TProjectStream& stream) const override;
    // Finds the point platform, the seven fields and the surface-layer model; a missing one clears the
    // project's LoadOK.
    void ResolveLinks() override;
    // The middle of the icon's lower edge.
    void UpdateScreenPosition() override;
    QRegion CreateRegion() const override;
    void Draw(QPainter* canvas) override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void ShowPropertiesDialog(bool flag) override;
    void EditProperties(void* caller, bool flag) override;
    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void OnClockEvent(float time, uint8_t pass) override;
    void WriteSummary(TStringList& list) const override;

    // Stores the inner dialog page (change 63); passes it on to the background concentration sensor
    // while the atmosphere's own dialog page is 0.
    void SetInnerDialogPage(int32_t page);
    // The default icon position of a new model of the kind (8 wind model, 11 backward LS model,
    // 12 forward LS model, 13 LS algebra engine).
    TPoint GetModelIconPosition(uint8_t kind) const;
    // Puts the atmosphere at its home position and the wind model, the first LS algebra engine, backward
    // and forward LS model to its right, 35 pixels apart, leaving no gap for a missing one.
    void ArrangeModelIcons();
    // The concentration field's background concentration sensor, or null.
    TMapObject* GetBackgroundSensor() const;

    // The shared icon of every atmosphere.
    static const QImage& Icon();

    bool SensorChecks = false; // field 0: only a project file sets it
    bool AutoArrangeIcons = true; // field 1
    int32_t InnerDialogPage = 0; // field 2
    int32_t PointPlatformId = 0; // field 3 (required)

    // Not stored: found again after loading.
    TMapObject* PointPlatform = nullptr;
    TConcentrationField* ConcentrationField = nullptr;
    TPhysicalField* MoistureField = nullptr;
    TPressureField* PressureField = nullptr;
    TPhysicalField* RadiationField = nullptr;
    TPhysicalField* SoundField = nullptr;
    TTemperatureField* TemperatureField = nullptr;
    TWindField* WindField = nullptr;
    TMOSurfaceLayerModel* SurfaceLayerModel = nullptr;
    // The same object as SurfaceLayerModel, held as the project's wind model.
    TWindModel* WindModel = nullptr;

    // The popup item that lines up the model icons.
    static inline const std::string ArrangeModelIconsItem = "&Arrange model icons";

private:
    void SetIdentity();
    void ClearReferences();
};
