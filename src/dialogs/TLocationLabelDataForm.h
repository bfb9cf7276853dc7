#pragma once
// The map annotations' dialogs. Every change shows on the map at once; Cancel puts back every property
// as it was at opening.
#include "dialogs/TPropertyDialog.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/Units.h"

#include <QColor>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TLocationLabel;
class TMapObject;
class TMoveableMapObject;
class TNumberEdit;
class TTextBox;

// The names and digits of a position row; an annotation's by default.
struct TPositionRowNames
{
    const char* Location = "Label1";
    const char* X = "XNE";
    const char* Y = "YNE";
    const char* Units = "GridUnitsLabel";
    int MaxDigits = 3;
    int MinDigits = 1;
};

// X and Y of a map object in map grid units, moving it as they are committed.
class TAnnotationPosition : public QObject
{
    Q_OBJECT

public:
    TAnnotationPosition(QWidget* parent, TMoveableMapObject* object, const TPositionRowNames& names = {});
    TNumberEdit* XNE = nullptr;
    TNumberEdit* YNE = nullptr;
    QLabel* GridUnitsLabel = nullptr;
    // Label1 "Location:", L5 "X:", XNE, L6 "Y:", YNE, the grid's unit, in one row.
    QWidget* Row = nullptr;

private:
    void XYNEValueUpdate();
    TMoveableMapObject* Object;
};

class TLocationLabelDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TLocationLabelDataForm(QWidget* parent, TLocationLabel* label);

    QTabWidget* PageControl = nullptr;
    QLineEdit* NameEdit = nullptr;
    TAnnotationPosition* Position = nullptr;
    QComboBox* LXCB = nullptr;
    QComboBox* LYCB = nullptr;
    QPushButton* FontButton = nullptr;
    QCheckBox* MCB = nullptr;
    QPlainTextEdit* InformationMemo = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    void NameEditEnter();
    void FontButtonClick();
    TLocationLabel* Label;
    std::string NameAtOpening;
    TDoublePoint PositionAtOpening;
    bool LeftAtOpening;
    bool UpperAtOpening;
    bool MarkerAtOpening;
    TFont FontAtOpening;
};

class TTextBoxDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    static constexpr int WidestBorder = 20;

    TTextBoxDataForm(QWidget* parent, TTextBox* box);

    QLineEdit* NameEdit = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TAnnotationPosition* Position = nullptr;
    QComboBox* ACB = nullptr;
    QPushButton* FontButton = nullptr;
    QCheckBox* BorderCB = nullptr;
    TNumberEdit* BWNE = nullptr;
    QPushButton* BorderColorButton = nullptr;
    QCheckBox* BackgroundCB = nullptr;
    QPushButton* BackgroundColorButton = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void BorderCBClick();
    void BWNEValueUpdate();
    void BackgroundCBClick();
    TTextBox* Box;
    std::vector<std::string> LinesAtOpening;
    TDoublePoint PositionAtOpening;
    bool BorderAtOpening;
    int BorderWidthAtOpening;
    QColor BorderColorAtOpening;
    bool TransparentAtOpening;
    QColor BackgroundColorAtOpening;
    uint8_t AlignmentAtOpening;
    TFont FontAtOpening;
};

bool ShowLocationLabelDataForm(TMapObject& object, bool flag);
bool ShowTextBoxDataForm(TMapObject& object, bool flag);
