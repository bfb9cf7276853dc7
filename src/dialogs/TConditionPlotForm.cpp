/*
 * Builds a modal dialog with two tabs for a condition number plot and reports whether it was
 * closed with OK. ShowConditionPlotForm checks the object and runs the form; the constructor has
 * each page made by its own builder, then adds the button row and centres the window. The builders
 * return a finished page and keep no pointers to the inputs on it, which are told apart by the
 * names they are given. OK and Cancel lead straight to the accept and reject of QDialog.
 */
#include "dialogs/TConditionPlotForm.h"

#include "controls/WindowPlacement.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "platforms/TConditionNumberPlot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes a unit combo from an empty list, so it starts with no rows and therefore no current one.
QComboBox* EmptyList(QWidget* parent, const char* name)
{
    return MakeUnitCombo(parent, name, std::vector<std::string>{}, -1);
}

// The name becomes the Qt object name, by which findChild can reach the box, as no member points
// to it. Names are plain Latin-1 literals; captions come as QString.
QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, bool checked = false)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

} // namespace

TConditionPlotForm::TConditionPlotForm(QWidget* parent, TConditionNumberPlot* plot, TContourPlatform* platform)
    : QDialog(parent), Plot(plot), Platform(platform)
{
    setObjectName(QStringLiteral("TConditionPlotForm"));
    setWindowTitle(QStringLiteral("Condition Number Plot"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    // addTab gives the page to the tab widget, which then owns it together with the controls on
    // it.
    pages->addTab(BuildPropertiesPage(pages), QStringLiteral("Properties"));
    pages->addTab(BuildOptionsPage(pages), QStringLiteral("Options"));

    auto* buttons = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes the buttons to the right
    // edge.
    buttons->addStretch(1);
    HB = new QPushButton(QStringLiteral("&Help"), this);
    HB->setObjectName(QStringLiteral("HB"));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // The order of this list is the order on screen: Help, Cancel, OK from left to right. Buttons
    // in a QDialog are auto-default unless told otherwise, and Enter in a number field would then
    // press one of them and could close the dialog.
    for (QPushButton* button : {HB, CancelButton, OKButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    // The size has to be settled before the window is centred; centring first would place it by
    // its earlier size, and it would then grow off centre.
    adjustSize();
    CentreWindow(*this);
}

// Lays the page out on one grid: captions in column 0, the first value in column 2 and the second
// in column 4, with their short labels in columns 1 and 3. A new input has to keep to these
// columns to stay in line with the rows above it.
QWidget* TConditionPlotForm::BuildPropertiesPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("PTS"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "SAL", QStringLiteral("Corner A:")), 0, 0);
    grid->addWidget(MakeLabel(page, "XL", QStringLiteral("X:")), 0, 1);
    grid->addWidget(MakeNumberEdit(page, {"XNE", esDouble, 1, 3, true, false}), 0, 2);
    grid->addWidget(MakeLabel(page, "YL", QStringLiteral("Y:")), 0, 3);
    grid->addWidget(MakeNumberEdit(page, {"YNE", esDouble, 1, 3, true, false}), 0, 4);
    grid->addWidget(MakeLabel(page, "LocationUnitsLabel", QStringLiteral("m")), 0, 5);
    grid->addWidget(MakeLabel(page, "IL", QStringLiteral("Side:")), 1, 0);
    grid->addWidget(MakeLabel(page, "ABL", QStringLiteral("A-B:")), 1, 1);
    grid->addWidget(MakeNumberEdit(page, {"ABNE", esDouble, 1, 3}), 1, 2);
    grid->addWidget(MakeLabel(page, "ADL", QStringLiteral("A-D:")), 1, 3);
    grid->addWidget(MakeNumberEdit(page, {"ADNE", esDouble, 1, 3}), 1, 4);
    grid->addWidget(MakeLabel(page, "Label9", QStringLiteral("Height:")), 2, 0);
    grid->addWidget(MakeNumberEdit(page, {"NumberEdit5", esPositiveDouble, 2, 3, true, false}), 2, 2);
    grid->addWidget(EmptyList(page, "ComboBox1"), 2, 3, 1, 2);
    grid->addWidget(MakeLabel(page, "VL", QStringLiteral("Subdivisions:")), 3, 0);
    grid->addWidget(MakeLabel(page, "EXL", QStringLiteral("X:")), 3, 1);
    // One loop makes both subdivision fields, which start at 10. The first letter of the name
    // picks the column: XSNE goes to column 2 and YSNE to column 4, next to the Y label added
    // below. Renaming a field can therefore move it.
    for (const char* name : {"XSNE", "YSNE"}) {
        TNumberEdit* edit = MakeNumberEdit(page, {name, esWhole, 0, 0, false, false, 2.0});
        edit->SetValue(10.0);
        grid->addWidget(edit, 3, name[0] == 'X' ? 2 : 4);
    }
    grid->addWidget(MakeLabel(page, "EYL", QStringLiteral("Y:")), 3, 3);
    grid->addWidget(MakeLabel(page, "EL", QStringLiteral("Enabled:")), 4, 0);
    grid->addWidget(MakeSwitchCombo(page, "EnabledCB", false), 4, 2);
    grid->addWidget(CheckBox(page, "CheckBox1", QStringLiteral("Draw results on map"), true), 5, 0, 1, 4);
    auto* mode = new TRadioGroup(
        page, "ORG", QString(),
        {QStringLiteral("Optimize sensor locations"), QStringLiteral("Use present sensor locations")}, 2);
    // The first choice, optimizing the sensor locations, is selected at the start so that the
    // group does not open without one.
    mode->SetItemIndex(0);
    grid->addWidget(mode, 6, 0, 1, 6);
    // Row 7 and column 6 hold nothing and take up the spare space, so the controls in rows 0 to 6
    // stay together at the top left when the dialog is enlarged. A control added in row 7 would be
    // stretched unless this number moves too.
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(6, 1);
    return page;
}

// Puts a single group on the page, with one check box per row. Height and Wind direction have
// their range fields beside them in column 1; Location and Stability have none and span both
// columns.
QWidget* TConditionPlotForm::BuildOptionsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("OTS"));
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Optimization"), page);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(CheckBox(group, "CheckBox2", QStringLiteral("Location")), 0, 0, 1, 2);
    grid->addWidget(CheckBox(group, "HeightCB", QStringLiteral("Height")), 1, 0);
    // The panel gathers the from, to and step fields with their unit list into one grid cell, so
    // their widths do not affect the other rows.
    auto* heights = new QWidget(group);
    heights->setObjectName(QStringLiteral("Panel1"));
    auto* heightRow = new QHBoxLayout(heights);
    // Without this the panel's own layout margins would add to the grid's spacing and set the
    // fields in from their cell.
    heightRow->setContentsMargins(0, 0, 0, 0);
    heightRow->addWidget(MakeLabel(heights, "HL", QStringLiteral("From")));
    heightRow->addWidget(MakeNumberEdit(heights, {"HeightNE", esDouble, 2, 3, true, false}));
    heightRow->addWidget(MakeLabel(heights, "Label2", QStringLiteral("to")));
    heightRow->addWidget(MakeNumberEdit(heights, {"NumberEdit1", esDouble, 2, 3, true, false}));
    heightRow->addWidget(MakeLabel(heights, "Label3", QStringLiteral("step")));
    heightRow->addWidget(MakeNumberEdit(heights, {"NumberEdit2", esDouble, 2, 3, true, false}));
    heightRow->addWidget(EmptyList(heights, "HCB"));
    grid->addWidget(heights, 1, 1);
    grid->addWidget(CheckBox(group, "CheckBox3", QStringLiteral("Wind direction")), 2, 0);
    auto* directions = new QWidget(group);
    directions->setObjectName(QStringLiteral("Panel2"));
    auto* directionRow = new QHBoxLayout(directions);
    directionRow->setContentsMargins(0, 0, 0, 0);
    directionRow->addWidget(MakeLabel(directions, "Label4", QStringLiteral("Range:")));
    directionRow->addWidget(MakeLabel(directions, "Label5", QStringLiteral("From:")));
    directionRow->addWidget(MakeNumberEdit(directions, {"NumberEdit3", esDouble, 2, 3, true, false}));
    directionRow->addWidget(MakeLabel(directions, "Label7", QStringLiteral("o")));
    directionRow->addWidget(MakeLabel(directions, "Label6", QStringLiteral("To:")));
    directionRow->addWidget(MakeNumberEdit(directions, {"NumberEdit4", esDouble, 2, 3, true, false}));
    directionRow->addWidget(MakeLabel(directions, "Label8", QStringLiteral("o")));
    // Takes the spare width at the end of the row, which keeps the two angle fields next to their
    // labels.
    directionRow->addStretch(1);
    grid->addWidget(directions, 2, 1);
    grid->addWidget(CheckBox(group, "CheckBox4", QStringLiteral("Stability")), 3, 0, 1, 2);
    layout->addWidget(group);
    // Keeps the group at the top of the page when the tab is taller than it needs.
    layout->addStretch(1);
    return page;
}

// Returns false without opening anything when the object is not a condition number plot; otherwise
// the result is true for OK and false for Cancel or closing the window. exec blocks until then, so
// the form can live on the stack.
bool ShowConditionPlotForm(TMapObject& object, bool)
{
    auto* plot = dynamic_cast<TConditionNumberPlot*>(&object);
    if (plot == nullptr)
        return false;
    TConditionPlotForm form(QApplication::activeWindow(), plot, plot->GetPlatform());
    return form.exec() == QDialog::Accepted;
}
