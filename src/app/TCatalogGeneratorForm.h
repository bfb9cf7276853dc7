#pragma once
// "Touchdown Catalog Generator": the output folder and the parameters of a set of touchdown catalogs.
// Create makes seven catalogs, one per stability class, for the given height, roughness length,
// particle number, time scale ratio and tracking distance; Auto Create makes the series of 560 (ten
// heights, eight roughness lengths, seven stability classes). The work runs in the creator window;
// while it runs, neither button can start another.
#include "app/TCatalogCreatorForm.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TFolderTree;
class QWidget;
class TNumberEdit;

class TCatalogGeneratorForm : public QDialog
{
    Q_OBJECT

public:
    // `folder`: where the folder tree starts (the local catalog folder).
    explicit TCatalogGeneratorForm(const std::string& folder, QWidget* parent = nullptr);
    ~TCatalogGeneratorForm() override;

    // The folder chosen in the tree, with its trailing '/'.
    std::string Folder() const;
    void SetFolder(const std::string& folder);
    // The question before the series.
    static std::string SeriesQuestion();

    void OKButtonClick();
    void AutoCreateButtonClick();
    void ResetButtonClick();
    void DirLBChange();
    // After a set or a series: both buttons again, and the window on screen.
    void EnableCreate();

    // Given to each creator window (empty: the touchdown generator makes the catalogs).
    TCatalogCreatorForm::TGenerate Generate;

    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* ResetButton = nullptr;
    QPushButton* AutoCreateButton = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* StorageTS = nullptr;
    QWidget* StandardTS = nullptr;
    TFolderTree* DirLB = nullptr;
    QLabel* DirectoryPanel = nullptr;
    TNumberEdit* ZSNE = nullptr;
    TNumberEdit* ZONE = nullptr;
    TNumberEdit* PNE = nullptr;
    TNumberEdit* TSNE = nullptr;
    TNumberEdit* HTDNE = nullptr;
    QComboBox* ZSCB = nullptr;
    QComboBox* ZOCB = nullptr;
    QComboBox* HTDCB = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a creator window on the specifier, modally.
    void RunCreator(const TCatalogSpecifier& specifier, bool series);
};
