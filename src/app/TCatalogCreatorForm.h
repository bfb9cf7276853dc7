#pragma once
// "Creating Catalogs...": makes a set of seven touchdown catalogs (one per stability class) or the
// series of 560, one catalog after another, and shows where the work stands. The trajectories run on
// the touchdown generator's worker threads while this window waits in the event pump, so that Pause,
// Resume and Stop stay live. Stop (or closing the window) ends the catalog being made and deletes its
// unfinished file; catalogs finished before stay.
#include "dispersion/TCatalogSpecifier.h"
#include "dispersion/TTouchdownGenerator.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class TCatalogGeneratorForm;

class TCatalogCreatorForm : public QDialog
{
    Q_OBJECT

public:
    // Makes one catalog; the touchdown generator's own by default.
    using TGenerate = std::function<TTouchdownGenerator::Outcome(const TCatalogSpecifier&)>;

    // The Obukhov lengths of a set, very unstable to very stable (1e8 m stands for neutral).
    static constexpr std::array<double, 7> SetLengths = {-5.0, -20.0, -100.0, 100000000.0, 100.0, 20.0, 5.0};
    static constexpr int SetSize = 7;
    // The series: heights (outermost), then roughness lengths, then the lengths of a set.
    static constexpr std::array<double, 10> SeriesHeights = {0.5, 0.6, 0.8, 1.0, 1.2, 1.4, 1.5, 1.6, 2.0, 3.0};
    static constexpr std::array<double, 8> SeriesRoughness = {0.0001, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1};
    static constexpr int SeriesSize = 10 * 8 * 7;
    static constexpr int SeriesParticles = 50000;
    // Records between progress reports.
    static constexpr int ProgressGroup = 100;

    // sigma_u/u* and sigma_v/u* for an Obukhov length: 2.5 and 2.0 in stable and neutral air; else
    // sqrt(6.25 + 0.35 q) and sqrt(4.0 + 0.35 q) with q = (1000 / (-k L))^(2/3), k = 0.4.
    static double SigmaURatio(double moLength);
    static double SigmaVRatio(double moLength);

    TCatalogCreatorForm(TCatalogGeneratorForm* owner, const TCatalogSpecifier& specifier);
    ~TCatalogCreatorForm() override;

    // Shows the window modally and makes the set (or the series); returns when the window has closed.
    void RunSet();
    void RunSeries();

    void PauseButtonClick();
    bool IsPaused() const { return Paused; }
    bool IsCancelled() const { return Cancelled; }
    TTouchdownGenerator& Generator() { return *TouchdownGenerator; }

    TGenerate Generate;

    QFrame* MP = nullptr;
    QProgressBar* CPB = nullptr;
    QProgressBar* PPB = nullptr;
    QLabel* CL = nullptr;
    QLabel* TL = nullptr;
    QLabel* NL = nullptr;
    QLabel* ZSL = nullptr;
    QLabel* ZOL = nullptr;
    QLabel* TSL = nullptr;
    QLabel* LL = nullptr;
    QLabel* IDL = nullptr;
    QLabel* HTDL = nullptr;
    QLabel* DirPanel = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* PauseButton = nullptr;

protected:
    void done(int result) override;

private:
    void StartSet();
    void StartSeries();
    // Makes the catalog of the specifier as it stands; false when the work is to end.
    bool MakeCatalog();
    void ShowFolder();
    void SetStabilityLength(double moLength);
    void Finish();

    TCatalogGeneratorForm* Owner;
    TCatalogSpecifier Specifier;
    std::unique_ptr<TTouchdownGenerator> TouchdownGenerator;
    bool Paused = false;
    bool Cancelled = false;
    bool SeriesMode = false;
    bool Working = false;
    int Counter = 0;
};
