#pragma once
// "Touchdown Catalogs": the catalog manager's catalogs in a grid, one row per catalog, in three views:
// the extra catalog folder (read only), the local catalog folder, and the catalogs generated in this
// run. Clicking a heading sorts by that column; the person deletes catalogs, rebuilds the list, copies
// the extra folder's catalogs into the local one, opens the generator and the text conversion, and
// chooses what happens to new catalogs at the program's end.
//
// Each row carries its catalog (the specifier the manager owns) in its first cell, so that the catalog
// travels with its texts when rows are sorted or deleted. The manager refreshes the window whenever its
// lists change, and a row's catalog is used only while the manager still lists it.
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QTableWidget;
class TCatalogManager;
class TCatalogSpecifier;

class TCatalogManagerForm : public QMainWindow
{
    Q_OBJECT

public:
    enum TView
    {
        RememberedViewChoice = 0,
        CDView = 1,
        OutputView = 2,
        NewView = 3
    };
    static constexpr int ColumnCount = 14;
    // Room beside the columns: the frame and the scroll bar.
    static constexpr int WidthBesideColumns = 43;
    static const std::array<const char*, ColumnCount> Headings;
    // The widths the columns start with (each at least as wide as its heading and texts need).
    static const std::array<int, ColumnCount> ColumnWidths;

    // `view` 0 takes the view the window had when it last closed.
    TCatalogManagerForm(TCatalogManager& manager, int view, QWidget* parent = nullptr);
    ~TCatalogManagerForm() override;

    // The one window while it exists.
    static TCatalogManagerForm* Instance();
    // Creates the window, or restores and raises the open one; a modal window returns once it closed.
    static void ShowManagerForm(TCatalogManager& manager, int view, bool modal);
    static void CloseManagerForm();

    void SetView(int view);
    int View() const { return CurrentView; }
    void FillGrid();
    void ViewSubMIClick(QAction* sender);
    void DCBChange(int index);
    void StringGridClick();
    // A press on a heading: sorts by that column.
    void HeadingPressed(int column);
    void DeleteMIClick();
    void NewFileMIClick();
    void UpdateMIClick();
    void TransferfromCDMIClick();
    void SaveMIClick(QAction* sender);
    void ConvertMIClick();

    // The catalog of a grid row while the manager still lists it, else null.
    const TCatalogSpecifier* RowCatalog(int row) const;
    // The fourteen texts of a catalog's row.
    static QStringList RowTexts(const TCatalogSpecifier& catalog);
    // The order of two texts of a column: the file name and the class by their bytes, every other column
    // by its number ("Infinite" counting as 100000). Negative, 0 or positive.
    static int CompareTexts(int column, const QString& a, const QString& b);
    // The widest the window may be: the columns' widths and the room beside them.
    int MaximumWindowWidth() const;
    // Whether an extra catalog folder is there.
    bool CDFound() const;
    // The folder list and "Transfer from CD" follow the extra folder the manager lists.
    void ShowFolders();

    QFrame* TopPanel = nullptr;
    QComboBox* DCB = nullptr;
    QTableWidget* StringGrid = nullptr;
    QLabel* RowPanel = nullptr;
    QLabel* PathPanel = nullptr;
    QAction* NewFileMI = nullptr;
    QAction* DeleteMI = nullptr;
    QAction* UpdateMI = nullptr;
    QAction* TransferfromCDMI = nullptr;
    QAction* CloseMI = nullptr;
    QAction* ViewCDMI = nullptr;
    QAction* ViewOutMI = nullptr;
    QAction* ViewNewMI = nullptr;
    QAction* AlwaysMI = nullptr;
    QAction* QueryMI = nullptr;
    QAction* NeverMI = nullptr;
    QAction* ConvertMI = nullptr;

    // Kept for the program's run: the view and bounds of the last window, the column sorted last.
    static int RememberedView;
    static QRect SavedBounds; // the frame's corner and the inside's size; left -10000: never shown
    static int SortColumn;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildMenus();
    void ShowRowStatus(int row);
    void DeleteSelectedRows();
    void ApplyWidthLimit();
    // The catalogs of the current view, in list order.
    std::vector<const TCatalogSpecifier*> ViewCatalogs() const;

    TCatalogManager& Manager;
    int CurrentView = 0;
    bool Shown = false;
    // Set while the window deletes rows itself: the manager's refreshes wait.
    bool DeletingRows = false;
};
