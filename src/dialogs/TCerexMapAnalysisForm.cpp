/*
 * Puts the page sequence of TCerexMapAnalysis on screen as a stack of panels, one for each page
 * number from 0 to 13. The constructor builds the panels, starts the sequence and shows the page
 * it halts on. From then on Next copies the person's marks into Steps, lets Steps apply them and
 * move on, and redraws from Steps, until Steps reports that it has finished and the dialog is
 * accepted. Steps holds the state; the widgets are refilled from it at every page change, so a
 * mark not copied back by TakeMarks() is lost.
 */
#include "dialogs/TCerexMapAnalysisForm.h"

#include "controls/TNumberEdit.h"
#include "controls/WindowHelp.h"
#include "devices/TCerexDataFile.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TPropertyDialog.h"
#include "dialogs/TRadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using P = TCerexMapAnalysis;

// The words of each page, above its list.
const char* const PageTexts[] = {
    "The data file does not specify which type of sensor is in use.  Before continuing, please ensure that the "
    "correct sensor type is checked below:",
    "The following concentration sensors match the data file.  All checked sensors will be connected to the file:",
    "The following concentration sensor from the data file can be assigned by selecting one of the names from the "
    "list below:",
    "These concentration sensors are required by the data file but no equivalent sensors are present on the map.  "
    "All checked sensors will be created automatically:",
    "These concentration sensors have conflicting types with those in the file.  All checked sensors will be "
    "deleted; or double-click on a map sensor's name to change it:",
    "These given-mode concentration sensors are present on the map but are not required by the data file.  To "
    "avoid conflicts, all checked sensors will be deleted automatically:",
    "These given-mode sonic anemometers are present on the map; only one can be used.  Highlight a sensor to "
    "select it:",
    "No given-mode sonic anemometers are present on the map but one is required.  Vortisan will create one if the "
    "box is checked:",
    "These given-mode sonic anemometers are present on the map but are not required by the data file.  To avoid "
    "conflicts, all checked sensors will be deleted automatically:",
    "The listed given-mode wind sensors are present on the map but are in conflict with the data file.  All "
    "checked sensors will be deleted automatically:",
    "The molecular weights of the following gases present in the data file could not be identified and must be "
    "specified:",
    "The listed given-mode pressure sensors are present on the map but pressure has been specified as unknown.  "
    "All checked sensors will be deleted automatically:",
    "The listed given-mode temperature sensors are present on the map but are incompatible with the Cerex data "
    "file.  All checked sensors will be deleted automatically:",
};

// Indexed by page number like PageTexts and the titles, so the order must follow the Page values.
// This table has 14 entries and PageTexts 13, as the results page has no fixed words.
const char* const PanelNames[] = {"OldStyleFilePanel",
                                  "MatchingConcentrationSensorPanel",
                                  "AvailableConcentrationSensorPanel",
                                  "RequiredConcentrationSensorPanel",
                                  "ConflictingConcentrationSensorPanel",
                                  "UnusedConcentrationSensorPanel",
                                  "SonicAnemometerPanel",
                                  "CreateSonicAnemometerPanel",
                                  "ConflictingSonicAnemometersPanel",
                                  "UnusedWindSensorsPanel",
                                  "MolecularWeightsPanel",
                                  "UnusedPressureSensorPanel",
                                  "UnusedTemperatureSensorPanel",
                                  "FinalMessagePanel"};

// The pages whose entries have a box to tick. It has to agree with the pages on which Apply()
// reads Checked; the other lists work by selection.
bool CheckList(int page)
{
    return page == P::MatchingPage || page == P::RequiredPage || page == P::ConflictingPage || page == P::UnusedPage ||
           page == P::ConflictingSonicsPage || page == P::WindSensorsPage || page == P::PressureSensorsPage ||
           page == P::TemperatureSensorsPage;
}

} // namespace

TCerexMapAnalysisForm::TCerexMapAnalysisForm(QWidget* owner, TCerexDataFile* device)
    : QDialog(owner), Steps(*device)
{
    setObjectName(QStringLiteral("TCerexMapAnalysisForm"));
    setWindowTitle(BaseCaption);
    SetWindowHelp(this, "IDH_CEREXDATAFILE");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    BuildPanels();
    // Must follow BuildPanels() only for the display, but it can already change the map: in "As
    // required" whole pages are applied here, before the dialog is visible. Finished cannot be set
    // yet, since the automatic run stops at the results page, so it is not tested.
    Steps.Start();
    ShowCurrentPage();
}

void TCerexMapAnalysisForm::BuildPanels()
{
    Panels = new QStackedWidget(this);
    Panels->setObjectName(QStringLiteral("Panels"));
    // Makes a page's list and puts it at the bottom of the panel's layout, so the order of these
    // calls is the order on screen. The filter goes on the viewport because that is the widget
    // which receives a list's mouse presses.
    const auto list = [this](QWidget* panel, const char* name, bool single) {
        auto* widget = new QListWidget(panel);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
        widget->viewport()->installEventFilter(this);
        panel->layout()->addWidget(widget);
        return widget;
    };
    // Panels are added in page order, which makes the stack index equal to the page number;
    // ShowCurrentPage() relies on that when it sets the index.
    for (int page = 0; page <= P::ResultsPage; ++page) {
        auto* panel = new QWidget(Panels);
        panel->setObjectName(QString::fromLatin1(PanelNames[page]));
        auto* layout = new QVBoxLayout(panel);
        if (page < P::ResultsPage) {
            auto* words = new QLabel(QString::fromLatin1(PageTexts[page]), panel);
            words->setObjectName(QStringLiteral("Label%1").arg(page));
            words->setWordWrap(true);
            layout->addWidget(words);
        }
        PagePanels[static_cast<std::size_t>(page)] = panel;
        Panels->addWidget(panel);
    }
    // Page 0: the sensor type and the name of the file's unnamed instrument.
    QWidget* typePanel = PagePanels[P::SensorTypePage];
    SensorTypeRG = new TRadioGroup(typePanel, "SensorTypeRG", QStringLiteral("Active sensor type"),
                                   {QStringLiteral("Sentry (line)"), QStringLiteral("Hound (point)")}, 2);
    typePanel->layout()->addWidget(SensorTypeRG);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(MakeLabel(typePanel, "NameLabel", QStringLiteral("Name:")));
    UnknownNameEdit = new QLineEdit(typePanel);
    UnknownNameEdit->setObjectName(QStringLiteral("UnknownNameEdit"));
    new TEnterSwallower(UnknownNameEdit);
    nameRow->addWidget(UnknownNameEdit, 1);
    static_cast<QVBoxLayout*>(typePanel->layout())->addLayout(nameRow);
    static_cast<QVBoxLayout*>(typePanel->layout())->addStretch(1);
    // Choosing a type replaces the name, including one the person has typed, by a fresh one for
    // that type.
    connect(SensorTypeRG, &TRadioGroup::Clicked, this, [this](int item) {
        Steps.ChooseSensorType(item);
        UnknownNameEdit->setText(QString::fromLatin1(Steps.UnknownName.c_str()));
    });

    MatchingCSensorCLB = list(PagePanels[P::MatchingPage], "MatchingCSensorCLB", false);
    FileConcentrationSensorPanel = new QLabel(PagePanels[P::AvailablePage]);
    FileConcentrationSensorPanel->setObjectName(QStringLiteral("FileConcentrationSensorPanel"));
    FileConcentrationSensorPanel->setFrameShape(QFrame::Panel);
    FileConcentrationSensorPanel->setFrameShadow(QFrame::Sunken);
    FileConcentrationSensorPanel->setAutoFillBackground(true);
    FileConcentrationSensorPanel->setBackgroundRole(QPalette::ToolTipBase);
    FileConcentrationSensorPanel->setStyleSheet(QStringLiteral("color: navy"));
    FileConcentrationSensorPanel->setAlignment(Qt::AlignCenter);
    PagePanels[P::AvailablePage]->layout()->addWidget(FileConcentrationSensorPanel);
    AvailableConcentrationSensorLB = list(PagePanels[P::AvailablePage], "AvailableConcentrationSensorLB", true);
    RequiredCSensorsCLB = list(PagePanels[P::RequiredPage], "RequiredCSensorsCLB", false);
    ConflictingCSensorCLB = list(PagePanels[P::ConflictingPage], "ConflictingCSensorCLB", false);
    UnusedCSensorCLB = list(PagePanels[P::UnusedPage], "UnusedCSensorCLB", false);
    SonicAnemometerLB = list(PagePanels[P::SonicsPage], "SonicAnemometerLB", true);
    CreateSonicAnemometerCB = new QCheckBox(QStringLiteral("Create sonic anemometer"), PagePanels[P::CreateSonicPage]);
    CreateSonicAnemometerCB->setObjectName(QStringLiteral("CreateSonicAnemometerCB"));
    PagePanels[P::CreateSonicPage]->layout()->addWidget(CreateSonicAnemometerCB);
    static_cast<QVBoxLayout*>(PagePanels[P::CreateSonicPage]->layout())->addStretch(1);
    UnusedSonicAnemometerCLB = list(PagePanels[P::ConflictingSonicsPage], "UnusedSonicAnemometerCLB", false);
    UnusedWindSensorsCLB = list(PagePanels[P::WindSensorsPage], "UnusedWindSensorsCLB", false);
    MWLB = list(PagePanels[P::MolecularWeightsPage], "MWLB", true);
    auto* weightRow = new QHBoxLayout;
    GMWLabel = MakeLabel(PagePanels[P::MolecularWeightsPage], "GMWLabel", QStringLiteral("GMW:"));
    weightRow->addWidget(GMWLabel);
    MWNE = MakeNumberEdit(PagePanels[P::MolecularWeightsPage], {"MWNE", esPositiveDouble, 2, 3, true, false});
    weightRow->addWidget(MWNE);
    weightRow->addStretch(1);
    static_cast<QVBoxLayout*>(PagePanels[P::MolecularWeightsPage]->layout())->addLayout(weightRow);
    connect(MWNE, &TNumberEdit::OnValueUpdate, this, [this] {
        // Clearing the selection leaves the current row in place, so the row number alone does not
        // prove a choice. Without the isSelected() test a weight could go to a gas that is no
        // longer highlighted.
        const int row = MWLB->currentRow();
        if (row >= 0 && MWLB->currentItem() != nullptr && MWLB->currentItem()->isSelected())
            Steps.SetMolecularWeight(row, MWNE->GetValue());
    });
    connect(MWLB, &QListWidget::currentRowChanged, this, &TCerexMapAnalysisForm::ShowWeightOf);
    UnusedPressureSensorsCLB = list(PagePanels[P::PressureSensorsPage], "UnusedPressureSensorsCLB", false);
    UnusedTemperatureSensorsCLB = list(PagePanels[P::TemperatureSensorsPage], "UnusedTemperatureSensorsCLB", false);
    // This text is only a start value; ShowCurrentPage() replaces it when page 13 comes up.
    ResultsLabel = new QLabel(QString::fromStdString(Steps.ResultsText), PagePanels[P::ResultsPage]);
    ResultsLabel->setObjectName(QStringLiteral("ResultsLabel"));
    ResultsLabel->setWordWrap(true);
    ResultsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PagePanels[P::ResultsPage]->layout()->addWidget(ResultsLabel);
    static_cast<QVBoxLayout*>(PagePanels[P::ResultsPage]->layout())->addStretch(1);

    // A double-click on a sonic or an available sensor chooses it and goes on.
    for (QListWidget* choice : {SonicAnemometerLB, AvailableConcentrationSensorLB})
        connect(choice, &QListWidget::itemDoubleClicked, this, [this] { OKButtonClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    HelpSpeedButton = AddPushButton(buttons, this, "HelpSpeedButton", "&Help");
    CancelButton = AddPushButton(buttons, this, "CancelButton", "&Cancel");
    OKButton = AddPushButton(buttons, this, "OKButton", "&Next");
    connect(OKButton, &QPushButton::clicked, this, &TCerexMapAnalysisForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpSpeedButton, &QPushButton::clicked, this, [] { TPropertyDialog::OpenHelp("IDH_CEREXDATAFILE"); });

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Panels, 1);
    outer->addLayout(buttons);
    resize(480, 330);
}

// Null for pages -1, 0, 7 and 13, which have no list; both callers test for it.
QListWidget* TCerexMapAnalysisForm::ListOf(int page) const
{
    switch (page) {
    case P::MatchingPage: return MatchingCSensorCLB;
    case P::AvailablePage: return AvailableConcentrationSensorLB;
    case P::RequiredPage: return RequiredCSensorsCLB;
    case P::ConflictingPage: return ConflictingCSensorCLB;
    case P::UnusedPage: return UnusedCSensorCLB;
    case P::SonicsPage: return SonicAnemometerLB;
    case P::ConflictingSonicsPage: return UnusedSonicAnemometerCLB;
    case P::WindSensorsPage: return UnusedWindSensorsCLB;
    case P::MolecularWeightsPage: return MWLB;
    case P::PressureSensorsPage: return UnusedPressureSensorsCLB;
    case P::TemperatureSensorsPage: return UnusedTemperatureSensorsCLB;
    default: return nullptr;
    }
}

void TCerexMapAnalysisForm::ShowCurrentPage()
{
    const int page = Steps.CurrentPage;
    const int shown = page < 0 ? 0 : page;
    Panels->setCurrentIndex(shown);
    setWindowTitle(QStringLiteral("Cerex File - ") + QString::fromStdString(TCerexMapAnalysis::PageTitle(shown)));
    OKButton->setText(page == P::ResultsPage ? QStringLiteral("&Done") : QStringLiteral("&Next"));
    if (QListWidget* list = ListOf(page)) {
        // Clearing and filling would send currentRowChanged, and on the weights page that runs
        // ShowWeightOf() against a half-built list. The block ends with this branch, which is why
        // the weights page calls ShowWeightOf() itself further down.
        const QSignalBlocker block(list);
        list->clear();
        for (const TCerexWizardItem& item : Steps.Items) {
            // List texts are read as Latin-1, one byte for each character, and TakeMarks() turns
            // the typed name back the same way. Characters outside Latin-1 do not survive that
            // trip.
            auto* line = new QListWidgetItem(QString::fromLatin1(item.Text.c_str()), list);
            if (CheckList(page)) {
                line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
                // Setting a state is what makes the box appear, so the one-choice lists, which
                // skip this, show none.
                line->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
            }
        }
        // Selected is -1 when nothing is preselected; the list then opens without a highlighted
        // row.
        if (Steps.Selected >= 0 && Steps.Selected < list->count())
            list->setCurrentRow(Steps.Selected);
    }
    switch (page) {
    case P::TypeNotApplied:
    case P::SensorTypePage:
        SensorTypeRG->SetItemIndex(Steps.ChosenType == P::LineType ? 0 : 1);
        UnknownNameEdit->setText(QString::fromLatin1(Steps.UnknownName.c_str()));
        break;
    case P::AvailablePage:
        if (Steps.OfferedFile != nullptr)
            FileConcentrationSensorPanel->setText(QString::fromLatin1(Steps.OfferedCaption.c_str()));
        break;
    case P::CreateSonicPage: CreateSonicAnemometerCB->setChecked(Steps.CreateSonic); break;
    case P::MolecularWeightsPage: ShowWeightOf(MWLB->currentRow()); break;
    case P::ResultsPage: ResultsLabel->setText(QString::fromLatin1(Steps.ResultsText.c_str())); break;
    default: break;
    }
}

// Copies the widgets' state into Steps by row, so list rows and Steps.Items must still be in the
// same order. They are, because ShowCurrentPage() filled one from the other and nothing here sorts
// or removes rows.
void TCerexMapAnalysisForm::TakeMarks()
{
    const int page = Steps.CurrentPage;
    if (QListWidget* list = ListOf(page)) {
        // In a one-choice list the entries have no check state and read as unchecked. That does no
        // harm, since Apply() uses Selected on those pages.
        for (int row = 0; row < list->count() && row < static_cast<int>(Steps.Items.size()); ++row)
            Steps.Items[static_cast<std::size_t>(row)].Checked = list->item(row)->checkState() == Qt::Checked;
        QListWidgetItem* current = list->currentItem();
        // A current row that is not selected counts as no choice. If row 2 was highlighted and the
        // person then pressed on the empty area, row 2 is still current but -1 is stored, and
        // Apply() assigns nothing.
        Steps.Selected = current != nullptr && current->isSelected() ? list->currentRow() : -1;
    }
    if (page == P::SensorTypePage || page == P::TypeNotApplied)
        Steps.UnknownName = UnknownNameEdit->text().toLatin1().toStdString();
    if (page == P::CreateSonicPage)
        Steps.CreateSonic = CreateSonicAnemometerCB->isChecked();
}

void TCerexMapAnalysisForm::OKButtonClick()
{
    // Has to come first: ApplyAndNext() acts on the marks and then rebuilds Steps.Items for the
    // next page.
    TakeMarks();
    Steps.ApplyAndNext();
    if (Steps.Finished) {
        accept();
        return;
    }
    ShowCurrentPage();
}

// Takes -1 for no choice and then disables and empties the weight field. A valid row is also the
// index into Steps.Items, from which the weight is read.
void TCerexMapAnalysisForm::ShowWeightOf(int row)
{
    const bool item = row >= 0 && MWLB->item(row) != nullptr;
    MWNE->setEnabled(item);
    SetControlEnabled(MWNE, GMWLabel, item);
    if (item)
        MWNE->SetValue(Steps.MolecularWeightOf(row));
    else
        MWNE->clear();
}

// Only watches: the event is passed on to the base class in every case, so the list still handles
// the press itself.
bool TCerexMapAnalysisForm::eventFilter(QObject* watched, QEvent* event)
{
    // A press beside every item clears the choice of a one-choice list.
    if (event->type() == QEvent::MouseButtonPress)
        for (QListWidget* list : {SonicAnemometerLB, AvailableConcentrationSensorLB, MWLB})
            if (list != nullptr && watched == list->viewport()) {
                // The event's position is relative to the viewport, which is what itemAt()
                // expects.
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                if (list->itemAt(at) == nullptr) {
                    list->clearSelection();
                    // The current row does not change when the selection is cleared, so
                    // currentRowChanged is not sent and the weight field has to be switched off by
                    // hand.
                    if (list == MWLB) {
                        MWLB->setFocus();
                        ShowWeightOf(-1);
                    }
                }
            }
    return QDialog::eventFilter(watched, event);
}

bool ShowCerexMapAnalysisForm(TMapObject& object, bool)
{
    auto* device = dynamic_cast<TCerexDataFile*>(&object);
    if (device == nullptr)
        return false;
    // Set before the form is made, because its constructor may already alter the map, and it stays
    // set if the person cancels. True is returned only when the dialog was accepted, which Next
    // does after the results page.
    device->WizardShown = true;
    TCerexMapAnalysisForm form(QApplication::activeWindow(), device);
    return form.exec() == QDialog::Accepted;
}
