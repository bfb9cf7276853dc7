#pragma once
// "Convert catalogs to ASCII": writes the catalogs selected in the catalog manager window as text files
// (TCatalogManager::DescribeCatalog) into a folder chosen in a folder tree, with space, tab or comma
// between the columns. The delimiter chosen last is chosen again the next time in the same run.
//
// Catalogs that cannot be read and text files that cannot be written do not stop the others: they are
// named together in one message at the end.
#include <QDialog>

#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class TFolderTree;
class TCatalogManager;
class TCatalogSpecifier;

class TCatalogConvertForm : public QDialog
{
    Q_OBJECT

public:
    // `catalogs`: the selected rows' catalogs, in row order (an empty list when nothing is selected).
    TCatalogConvertForm(QWidget* parent, TCatalogManager& manager, std::vector<const TCatalogSpecifier*> catalogs,
                        const std::string& startFolder);
    ~TCatalogConvertForm() override;

    // The folder chosen in the tree, with its trailing '/'.
    std::string OutputFolder() const;
    void SetOutputFolder(const std::string& folder);
    // The delimiter of the checked button: ' ', '\t' or ','.
    char Delimiter() const;

    void ConvertButtonClick();

    QGroupBox* DelimeterRG = nullptr;
    QButtonGroup* DelimeterButtons = nullptr;
    TFolderTree* DirectoryListBox = nullptr;
    QPushButton* ConvertButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The delimiter index (0 space, 1 tab, 2 comma) chosen last in this run.
    static int RememberedDelimiter;

protected:
    void done(int result) override;

private:
    TCatalogManager& Manager;
    std::vector<const TCatalogSpecifier*> Catalogs;
};
