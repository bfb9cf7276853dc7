#pragma once
// The backward Lagrangian stochastic model. For every measuring point of every LS concentration sensor it
// takes a touchdown catalog (stored, or generated for the point's height and the present surface layer),
// lays the touchdowns out on the mask of the area sources in the direction of the wind, and stores per
// enabled area source and particle group the ratio of concentration to emission rate at that point. On a
// linear platform the points are averaged, weighted by the wind speed, into record 0.
//
// The settings every backward model shares live in the session (TBackwardLSSettings); a project file
// carries them. The catalog in hand is described by Specifier; its touchdowns live only during a run.
#include "dispersion/TCatalogSpecifier.h"
#include "dispersion/TLSModel.h"
#include "dispersion/TTouchdownDisplay.h"
#include "dispersion/TouchdownPlacement.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TCatalogManager;
class TConcentrationData;
class TSensorLocation;
class TLSConcentrationSensor;
struct TBackwardLSSettings;

class TBackwardLSModel : public TLSModel
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 6;
    // Warnings.
    static constexpr int NoCatalogStorageWarning = 108;
    static constexpr int StandardCatalogsWarning = 60;
    // Change codes.
    static constexpr uint8_t CatalogUseChanged = 108;
    static constexpr uint8_t StandardCatalogsChanged = 60;
    // Colour of a touched pixel (0x00BBGGRR red).
    static constexpr uint32_t TouchedColor = 0x0000FF;
    // The project error a failed step records (its text names the model and the reason).
    static constexpr uint8_t StepErrorCode = 4;
    static inline const char* const TrackingDistanceUnitNames[] = {"m", "km", "yd.", "mi."};
    // The relative tolerances of the catalog search where the user's do not apply. Standard catalogs
    // cover Zo, L and the sigma ratios in coarse steps, so they are searched with these, the release
    // height with the user's Zc tolerance (0 here). Without precalculated catalogs a catalog is made for
    // the step and serves only what it was made for: every parameter within ExactCatalogTolerance. A
    // measuring point then reuses the catalog in hand within OwnCatalogHeightTolerance of its height.
    static constexpr TCatalogTolerances StandardCatalogTolerances{0.0, 0.0001, 0.1, 0.05, 0.2, 0.2};
    static constexpr double ExactCatalogTolerance = 0.00001;
    static constexpr double OwnCatalogHeightTolerance = 0.0001;

    explicit TBackwardLSModel(TProject* project);
    TBackwardLSModel(TProject* project, TLegacyStream& legacy);
    TBackwardLSModel(TProject* project, TProjectStream& stream);
    // The model's particle and group numbers become those of the next new model.
    ~TBackwardLSModel() override;

    // The shared settings of every backward model.
    static TBackwardLSSettings& Shared();
    // Every shared setting back to its built-in value.
    static void RestoreFactoryDefaults();

    // ---- Shared settings ----
    void SetUseCatalogs(bool b);
    void SetStandardCatalogs(bool b);
    void SetUserTrackingDistance(bool b);
    void SetPlaceAsRequired(bool b);
    void SetTrackingDistanceUnit(uint8_t index);
    void SetTrackingDistance(double metres);
    void SetTrackingDistanceInUnits(double v);
    double GetTrackingDistanceInUnits() const;
    void SetZcTolerance(double x);
    void SetZoTolerance(double x);
    void SetLTolerance(double x);
    void SetSuTolerance(double x);
    void SetSvTolerance(double x);
    void SetSwTolerance(double x);
    bool GetUseCatalogs() const;
    bool UsesCatalogs() const { return GetUseCatalogs(); }
    bool GetStandardCatalogs() const;
    bool GetUserTrackingDistance() const;
    bool GetPlaceAsRequired() const;
    uint8_t GetTrackingDistanceUnit() const;
    double GetTrackingDistance() const;
    double GetZcTolerance() const;
    double GetZoTolerance() const;
    double GetLTolerance() const;
    double GetSuTolerance() const;
    double GetSvTolerance() const;
    double GetSwTolerance() const;

    // ---- The run ----
    void Calculate(float argument) override;
    // Paints the source mask and measures the areas the enabled sources still lack.
    void CalculateSourceAreas();
    void UpdateTrackingDistance();
    // The newest touchdowns of a catalog being generated for this model: shown on the map, laid out for
    // the measuring point that asked for the catalog, when the View item "Particle &Touchdowns" is ticked.
    void OnTouchdownsGenerated(std::span<const TTouchdown> batch);
    // The catalog manager lists a newly generated catalog: the specifier takes its folder and file name.
    void SetCatalogFile(const TCatalogSpecifier& catalog);
    // The specifier for a catalog released at height z from the present surface layer.
    void PrepareCatalogSpecifier(double z);

    // ---- Overrides ----
    void ShowPropertiesDialog(bool flag) override;
    // The model's picture at its place on the map, and in lists.
    void Draw(QPainter* painter) override;
    void DrawIcon(QPainter* painter, const TRect& rect) override;
    void MapResized(int width, int height) override;
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    // A run that begins may try again the catalogs whose generation failed for a full folder.
    void OnRunEvent(int event, int argument) override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TBackwardLSModel>();
    void WriteSummary(TStringList& list) const override;

    bool Generating = false;
    bool CalculatingAreas = false;
    double HorizontalTrackingDistance = 0.0; // m
    TCatalogSpecifier Specifier;
    // The touchdowns of the catalog in hand; empty between runs.
    std::vector<TTouchdown> Touchdowns;
    // Whether Touchdowns hold the catalog that Specifier describes.
    bool CatalogInHand = false;
    QImage SourceMask;
    QImage TouchedMask;
    // Worker threads of the placement (0: every core); the results never depend on it.
    int Threads = 0;
    // How far the placement of the current point has come (0 to 1), while Pause holds it or Stop ends it.
    double PlacedShare = 0.0;

private:
    void SetIdentity();
    void FinishConstruction();
    void ApplyWarnings();
    bool ContinueFlag() const;
    void PrepareRun();
    void ProcessSensors();
    void ProcessSensorLocations(TLSConcentrationSensor& sensor);
    void ProcessAveragedLocations(TLSConcentrationSensor& sensor);
    // Fetches (or generates) and loads the catalog for height z; false on any failure, which stops the step.
    bool GetTouchdownCatalog(const TLSConcentrationSensor& sensor, const TSensorLocation& point);
    // Has the manager generate the catalog of the specifier for the point and takes it; false when the
    // step must stop.
    bool GenerateCatalogFor(TCatalogManager& manager, const TSensorLocation& point);
    // Places the catalog in hand at (x, y) into sums (G x sources); false when the step must stop.
    bool PlaceTouchdowns(double x, double y, std::vector<double>& sums);
    void StoreResults(TConcentrationData& record, const std::vector<double>& sums) const;
    void AverageLocations(TLSConcentrationSensor& sensor, std::vector<std::vector<double>>& sums) const;
    // Fails the step: the run stops with an error and the model stays invalid.
    void FailStep(const std::string& text);
    void ClearTouchedBitmap();
    void MakeBitmaps();
    void MarkSetting(uint8_t code, bool fullRecalculation);
    // The shared setting a member of TBackwardLSSettings names.
    template <typename T> static T Setting(T TBackwardLSSettings::*field);
    // Stores value in the shared setting when it is a change (a double must differ by more than 1e-8);
    // false, and nothing stored, when it is not.
    template <typename T> static bool StoreSetting(T TBackwardLSSettings::*field, T value);
    // Stores a setting that asks for a full recalculation when it changes, and marks the change.
    template <typename T> void SetModelSetting(T TBackwardLSSettings::*field, T value);
    double HeightTolerance() const;
    // The mask value of the base map.
    uint32_t BaseMaskValue() const;

    // Per run.
    double WindDirection = 0.0;
    double CompassAngle = 0.0;
    double MetresPerPixel = 1.0;
    int32_t ParticlesPerGroup = 0;
    bool StepFailed = false;
    int PointsDone = 0;
    int PointTotal = 0;
    // The touchdowns shown on the map during a run; the frame of the point whose catalog is generated and
    // the touchdowns shown of it.
    std::optional<TTouchdownDisplay> Display;
    TPlacementFrame GenerationFrame;
    int64_t GeneratedShown = 0;
    // Batches of the catalog being generated: every fourth updates the estimated time.
    int64_t GenerationBatches = 0;
};

template <> TChangeInterest HeardChangesOf<TBackwardLSModel>();
