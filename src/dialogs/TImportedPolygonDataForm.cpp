/*
 * Asks for a colour and an output mode, starting from the project's present values, and stores the
 * answers in the project when the dialog closes. Both choices travel as indexes: the constructor
 * turns project values into a selected item, and StoreOnClose turns the selected item back into a
 * project value.
 */
#include "dialogs/TImportedPolygonDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/SwatchCombo.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "shapes/TProjectColor.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TImportedPolygonDataForm::TImportedPolygonDataForm(QWidget* parent, TProject* project)
    : TPropertyDialog(parent, "TImportedPolygonDataForm", "IDH_IMPORTPOLYGONTOOL"), Project(project)
{
    setWindowTitle(QStringLiteral("Imported Polygon"));
    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(this, "ColorLabel", QStringLiteral("Color:")), 0, 0);
    ColorCB = MakeSwatchCombo(this, "ColorCB");
    // The drawing colour is converted to its file form before its swatch is looked up;
    // StoreOnClose goes the other way with KeySwatchColor.
    ColorCB->setCurrentIndex(TProjectColor::IndexOfColor(TProjectStream::ColorToFile(project->DrawingColor)));
    grid->addWidget(ColorCB, 0, 1);
    ModeRG = new TRadioGroup(this, "ModeRG", QStringLiteral("Output mode"),
                             {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
    ModeRG->SetItemIndex(project->OutputMode);
    grid->addWidget(ModeRG, 1, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(MakeButtonRow(false, QStringLiteral("OK"), "Button1"));
    // The question has no Help button and no Cancel: it closes by OK or its close box; F1 opens the page
    // of the polygon import.
    HB->hide();
}

// The accepted flag is left unnamed because both ways of closing store the same choices.
void TImportedPolygonDataForm::StoreOnClose(bool)
{
    // A negative index means that nothing is selected, and the project keeps its value. Without
    // the test, -1 cast to uint8_t would be stored as 255.
    if (ModeRG->ItemIndex() >= 0)
        Project->OutputMode = static_cast<uint8_t>(ModeRG->ItemIndex());
    if (ColorCB->currentIndex() >= 0)
        Project->SetDrawingColor(KeySwatchColor(ColorCB->currentIndex()));
}

bool ShowImportedPolygonDataForm(TMapObject& object, bool)
{
    // Checked before the form is built, because its constructor reads the project's colour and
    // mode at once.
    if (object.GetProject() == nullptr)
        return false;
    TImportedPolygonDataForm form(QApplication::activeWindow(), object.GetProject());
    return form.exec() == QDialog::Accepted;
}
