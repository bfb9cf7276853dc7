#pragma once
// The steps of fitting the map to an instrument file, without widgets: which page comes next, what each
// page lists and what applying it does to the map. The wizard form shows the current page and passes
// the person's marks back; tests drive it directly.
//
// Lists are built afresh from the project each time a page is shown and name map objects by their
// object number, so that a page never acts on an object an earlier page deleted. Deleting goes through
// the project's deletion message (forced) and is finished before the next page is chosen.
#include <cstdint>
#include <string>
#include <vector>

class TCerexDataFile;
class TCerexSensorFileData;
class TMapObject;

// One line of a page's list: its text and what it stands for (a map object, a file sensor or a species).
struct TCerexWizardItem
{
    std::string Text;
    int32_t ObjectId = 0;
    TCerexSensorFileData* File = nullptr;
    int Species = -1;
    bool Checked = true;
};

class TCerexMapAnalysis
{
public:
    enum Page : int {
        TypeNotApplied = -1,
        SensorTypePage = 0,
        MatchingPage = 1,
        AvailablePage = 2,
        RequiredPage = 3,
        ConflictingPage = 4,
        UnusedPage = 5,
        SonicsPage = 6,
        CreateSonicPage = 7,
        ConflictingSonicsPage = 8,
        WindSensorsPage = 9,
        MolecularWeightsPage = 10,
        PressureSensorsPage = 11,
        TemperatureSensorsPage = 12,
        ResultsPage = 13,
    };
    static constexpr uint8_t LineType = 1;
    static constexpr uint8_t PointType = 0;
    static inline const std::string CreatedSonicName = "Sonic Anemometer";

    explicit TCerexMapAnalysis(TCerexDataFile& device);

    // Matches the file sensors afresh and moves to the first page the person must see.
    void Start();
    // "Next": applies the current page, chooses the next one and shows it; in "As required" the pages
    // that need nobody are applied one after the other here, never by nesting.
    void ApplyAndNext();
    // The sensor type chosen on page 0 (item 0 line, item 1 point): a fresh name of the type, and the
    // first file sensor takes the type at once.
    void ChooseSensorType(int item);
    // Stores a weight for the list item's species (user-defined gases only, as the field allows).
    void SetMolecularWeight(int item, double weight);
    // The current molecular weight of the list item's species.
    double MolecularWeightOf(int item) const;

    // Whether the page applies itself in "As required" (its list has `items` entries).
    static bool AppliesAtOnce(int page, std::size_t items);
    // The page after the current one, from the map as it is now.
    int NextPage() const;
    bool PageNeeded(int page) const;
    // The page's title ("Matching sensors", ...).
    static std::string PageTitle(int page);

    int CurrentPage = SensorTypePage;
    bool TypePageApplied = false;
    int ScanPosition = 0;
    int UnassignedAtStart = 0;
    uint8_t ChosenType = LineType;
    std::string UnknownName;
    // The current page's list and, for the one-choice lists, the selected item (-1: none).
    std::vector<TCerexWizardItem> Items;
    int Selected = -1;
    // Page 2: the file sensor offered, and its caption.
    TCerexSensorFileData* OfferedFile = nullptr;
    std::string OfferedCaption;
    // Page 7.
    bool CreateSonic = true;
    // Page 13.
    std::string ResultsText = "All sensors have been assigned.";
    // Applying page 13 ends the wizard.
    bool Finished = false;

private:
    void Apply();
    void Show(int page);
    void FillPage();
    void DeleteSensor(int32_t id, bool concentrationRule);
    void CreateSonicAnemometer();
    std::string BuildResults() const;

    TCerexDataFile& Device;
};

// The measured (given-mode) enabled objects of a kind, in list order.
std::vector<TMapObject*> MeasuredObjectsOfKind(uint8_t kind);
// Species in use whose molecular weight is not known (|w| < 0.9), in index order.
std::vector<int> SpeciesWithoutWeight();
