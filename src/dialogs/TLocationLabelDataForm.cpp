/*
 * Runs the modal dialogs that edit a location label and a text box on the map. Each form copies
 * the object's properties in its constructor's initializer list and fills its controls before
 * connecting them to the object's setters, so most edits reach the object while the dialog is
 * still open. Some text waits for WriteBack: the label's description, and the text box's name and
 * lines. UndoLiveEdits puts the copies back. Both forms embed a TAnnotationPosition, which turns X
 * and Y into a pixel position, and both use LinesOf and TextOf to carry multi-line text between
 * memo and object.
 */
#include "dialogs/TLocationLabelDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/StyleQuestions.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TTextBox.h"
#include "project/TProject.h"
#include "mapobjects/GridPixels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string_view>

namespace {
// Splits the memo at its line breaks and keeps empty parts, so blank lines survive: "a", a blank
// line and "b" give three strings, and a text ending in a line break gives an empty last one.
std::vector<std::string> LinesOf(const QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    const QString text = memo->toPlainText();
    // Splitting an empty string would yield one empty line; an empty memo has to give no lines at
    // all.
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

// The reverse of LinesOf: breaks go between lines and none after the last, so a text read back
// unchanged gives the same lines. The one difference is a single empty line, which comes back as
// no lines.
QString TextOf(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    return list.join(QLatin1Char('\n'));
}

QPushButton* MakeHintedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter pressed in an
    // edit could then trigger this one.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, bool on)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    return box;
}

// The item order carries meaning. Item 0 of Sides and Heights stands for true in LabelLeft and
// LabelUpper, and the item number in Alignments is the value stored as the box's Alignment, so
// reordering the names changes what is stored.
constexpr std::array<std::string_view, 2> Sides{"Left", "Right"};
constexpr std::array<std::string_view, 2> Heights{"Upper", "Lower"};
constexpr std::array<std::string_view, 3> Alignments{"Left", "Right", "Center"};
const QString ColourHint = QStringLiteral("Set surface colour");
} // namespace

// Builds the row without placing it: Row and this helper become children of parent, and the form
// puts Row into its own grid. The object is not owned and must outlive the helper, because a
// committed number is written straight to it.
TAnnotationPosition::TAnnotationPosition(QWidget* parent, TMoveableMapObject* object, const TPositionRowNames& names)
    : QObject(parent), Object(object)
{
    Row = new QWidget(parent);
    auto* row = new QHBoxLayout(Row);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(MakeLabel(Row, names.Location, QStringLiteral("Location:")));
    row->addWidget(MakeLabel(Row, "L5", QStringLiteral("X:")));
    XNE = MakeNumberEdit(Row, {names.X, esDouble, names.MinDigits, names.MaxDigits});
    row->addWidget(XNE);
    row->addWidget(MakeLabel(Row, "L6", QStringLiteral("Y:")));
    YNE = MakeNumberEdit(Row, {names.Y, esDouble, names.MinDigits, names.MaxDigits});
    row->addWidget(YNE);
    const TMapGrid* grid = GridOf(object);
    // X and Y are in the map grid's unit: the label says which.
    GridUnitsLabel =
        MakeLabel(Row, names.Units,
                  grid != nullptr ? QString::fromStdString(grid->GetUnitName()) : QStringLiteral("chains"));
    row->addWidget(GridUnitsLabel);
    row->addStretch(1);
    // GetMapPosition is in pixels. With a grid it is converted to map units; without one the
    // numbers are shown unconverted.
    const TDoublePoint at = grid != nullptr ? grid->PixelToMap(object->GetMapPosition()) : object->GetMapPosition();
    XNE->SetValue(at.x);
    YNE->SetValue(at.y);
    // Connected after both SetValue calls, so that filling the row cannot move the object.
    connect(XNE, &TNumberEdit::OnValueUpdate, this, &TAnnotationPosition::XYNEValueUpdate);
    connect(YNE, &TNumberEdit::OnValueUpdate, this, &TAnnotationPosition::XYNEValueUpdate);
}

// Reads both edits whichever of them was committed, because the conversion needs the pair. The
// grid is fetched anew at each commit instead of being kept from the constructor.
void TAnnotationPosition::XYNEValueUpdate()
{
    const TMapGrid* grid = GridOf(Object);
    const TDoublePoint pixel = MapToPixelOn(grid, XNE->GetValue(), YNE->GetValue());
    Object->SetPosition(pixel.x, pixel.y);
}

// The initializer list takes the AtOpening copies before any control exists that could change the
// label. A new property that is edited live needs a copy here and a line in UndoLiveEdits.
TLocationLabelDataForm::TLocationLabelDataForm(QWidget* parent, TLocationLabel* label)
    : TPropertyDialog(parent, "TLocationLabelDataForm", "IDH_LOCATIONLABEL"), Label(label), NameAtOpening(label->Name),
      PositionAtOpening(label->GetMapPosition()), LeftAtOpening(label->LabelLeft), UpperAtOpening(label->LabelUpper),
      MarkerAtOpening(label->ShowMarker), FontAtOpening(label->Font)
{
    Watch(label);
    setWindowTitle(QStringLiteral("Location Label"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    auto* properties = new QWidget(PageControl);
    properties->setObjectName(QStringLiteral("PropertiesTabSheet"));
    auto* grid = new QGridLayout(properties);
    grid->addWidget(MakeLabel(properties, "L1", QStringLiteral("Caption:"), QStringLiteral("Sensor name (unique)")), 0,
                    0);
    // The edit shows the display name, while NameAtOpening holds the raw Name; undoing must use
    // the latter.
    NameEdit = new QLineEdit(QString::fromStdString(label->GetDisplayName()), properties);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit, [this] { NameEditEnter(); });
    grid->addWidget(NameEdit, 0, 1, 1, 3);
    Position = new TAnnotationPosition(properties, label);
    grid->addWidget(Position->Row, 1, 0, 1, 4);
    grid->addWidget(MakeLabel(properties, "Label2", QStringLiteral("Label to:")), 2, 0);
    LXCB = MakeUnitCombo(properties, "LXCB", Sides, label->LabelLeft ? 0 : 1);
    grid->addWidget(LXCB, 2, 1);
    LYCB = MakeUnitCombo(properties, "LYCB", Heights, label->LabelUpper ? 0 : 1);
    grid->addWidget(LYCB, 2, 2);
    FontButton = MakeHintedButton(properties, "FontButton", QStringLiteral("Font..."), ColourHint);
    grid->addWidget(FontButton, 3, 1);
    MCB = MakeCheck(properties, "MCB", QStringLiteral("Show Marker"), label->ShowMarker);
    grid->addWidget(MCB, 3, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    PageControl->addTab(properties, QStringLiteral("Properties"));

    auto* information = new QWidget(PageControl);
    information->setObjectName(QStringLiteral("InformationTabSheet"));
    auto* informationLayout = new QVBoxLayout(information);
    InformationMemo = new QPlainTextEdit(TextOf(label->Description), information);
    InformationMemo->setObjectName(QStringLiteral("InformationMemo"));
    informationLayout->addWidget(InformationMemo);
    PageControl->addTab(information, QStringLiteral("Description"));
    // Any stored page other than 0 opens the Description tab, so an out-of-range value still
    // selects a tab that exists.
    PageControl->setCurrentIndex(label->DialogPage != 0 ? 1 : 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(MakeButtonRow());

    // The signals activated and clicked come from the user's own choices, not from setCurrentIndex
    // or setChecked, so setting a control in code does not write to the label.
    connect(LXCB, &QComboBox::activated, this, [this](int index) { Label->SetLabelLeft(index == 0); });
    connect(LYCB, &QComboBox::activated, this, [this](int index) { Label->SetLabelUpper(index == 0); });
    connect(MCB, &QCheckBox::clicked, this, [this](bool on) { Label->SetShowMarker(on); });
    connect(FontButton, &QPushButton::clicked, this, &TLocationLabelDataForm::FontButtonClick);
}

// Applies the caption while the dialog stays open. A refusal is detected by comparing Name with
// the typed text after SetName.
void TLocationLabelDataForm::NameEditEnter()
{
    const std::string typed = NameEdit->text().toStdString();
    Label->SetName(typed);
    // A refused caption gives way to the label's own, so that OK does not refuse it a second time.
    if (Label->Name != typed)
        NameEdit->setText(QString::fromStdString(Label->GetDisplayName()));
}

void TLocationLabelDataForm::FontButtonClick()
{
    // AskFont works on a copy, so the label keeps its font when the question is cancelled.
    TFont font = Label->Font;
    if (AskFont(this, font))
        Label->SetFont(font);
}

// The description is written only here, which is why it has no copy at opening and no line in
// UndoLiveEdits.
void TLocationLabelDataForm::WriteBack()
{
    // A caption typed but still to be entered counts as well.
    Label->SetName(NameEdit->text().toStdString());
    Label->Description = LinesOf(InformationMemo);
}

void TLocationLabelDataForm::UndoLiveEdits()
{
    Label->RestoreName(NameAtOpening);
    Label->SetPosition(PositionAtOpening.x, PositionAtOpening.y);
    Label->SetLabelLeft(LeftAtOpening);
    Label->SetLabelUpper(UpperAtOpening);
    Label->SetShowMarker(MarkerAtOpening);
    Label->SetFont(FontAtOpening);
}

// The accepted flag is ignored: the open tab is remembered after Cancel as well as after OK.
void TLocationLabelDataForm::StoreOnClose(bool)
{
    Label->SetDialogPage(PageControl->currentIndex() == 0 ? 0 : 1);
}

// Copies the live-edited properties first, then builds the controls. The name needs no copy, since
// it is not written before WriteBack.
TTextBoxDataForm::TTextBoxDataForm(QWidget* parent, TTextBox* box)
    : TPropertyDialog(parent, "TTextBoxDataForm", "IDH_TEXTBOX"), Box(box), LinesAtOpening(box->Lines),
      PositionAtOpening(box->GetMapPosition()), BorderAtOpening(box->ShowBorder),
      BorderWidthAtOpening(box->BorderWidth), BorderColorAtOpening(box->BorderColor),
      TransparentAtOpening(box->Transparent), BackgroundColorAtOpening(box->BackgroundColor),
      AlignmentAtOpening(box->Alignment), FontAtOpening(box->Font)
{
    Watch(box);
    setWindowTitle(QStringLiteral("Text Box"));
    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(this, "L1", QStringLiteral("Name:"), QStringLiteral("Sensor name (unique)")), 0, 0);
    NameEdit = new QLineEdit(QString::fromStdString(box->GetDisplayName()), this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit);
    grid->addWidget(NameEdit, 0, 1, 1, 4);
    grid->addWidget(MakeLabel(this, "Label3", QStringLiteral("Caption:")), 1, 0, Qt::AlignTop);
    Memo = new QPlainTextEdit(TextOf(box->Lines), this);
    Memo->setObjectName(QStringLiteral("Memo"));
    // Without wrapping, a row seen in the memo is exactly one line of the box as LinesOf will
    // split it.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(Memo, 1, 1, 1, 4);
    Position = new TAnnotationPosition(this, box);
    grid->addWidget(Position->Row, 2, 0, 1, 5);
    grid->addWidget(MakeLabel(this, "Label2", QStringLiteral("Alignment:")), 3, 0);
    // An Alignment above 2 is shown as Center, the last item; the box keeps its own value until
    // the user picks an item.
    ACB = MakeUnitCombo(this, "ACB", Alignments, std::min<int>(box->Alignment, 2));
    grid->addWidget(ACB, 3, 1);
    FontButton = MakeHintedButton(this, "FontButton", QStringLiteral("Font..."), ColourHint);
    grid->addWidget(FontButton, 3, 2);
    BorderCB = MakeCheck(this, "BorderCB", QStringLiteral("Border"), true);
    grid->addWidget(BorderCB, 4, 0);
    BWNE = MakeNumberEdit(this, {"BWNE", esPositiveDouble, 0, 3});
    BWNE->SetDefaultValue(1);
    grid->addWidget(BWNE, 4, 1);
    BorderColorButton = MakeHintedButton(this, "BorderColorButton", QStringLiteral("Colour..."), ColourHint);
    grid->addWidget(BorderColorButton, 4, 2);
    BackgroundCB = MakeCheck(this, "BackgroundCB", QStringLiteral("Background"), true);
    grid->addWidget(BackgroundCB, 5, 0);
    BackgroundColorButton = MakeHintedButton(this, "BackgroundColorButton", QStringLiteral("Colour..."), ColourHint);
    grid->addWidget(BackgroundColorButton, 5, 2);
    grid->setColumnStretch(4, 1);

    // The width must be set before BorderCBClick runs, because that method formats the edit's
    // current number into its text.
    BWNE->SetValue(box->BorderWidth);
    BorderCB->setChecked(box->ShowBorder);
    BackgroundCB->setChecked(!box->Transparent);
    // Called by hand to bring the enabled states in line with the check boxes; the values they
    // write to the box are the ones just read from it.
    BorderCBClick();
    BackgroundCBClick();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(MakeButtonRow());

    connect(ACB, &QComboBox::activated, this, [this](int index) { Box->SetAlignment(static_cast<uint8_t>(index)); });
    connect(FontButton, &QPushButton::clicked, this, [this] {
        TFont font = Box->Font;
        if (AskFont(this, font))
            Box->SetFont(font);
    });
    connect(BorderCB, &QCheckBox::clicked, this, &TTextBoxDataForm::BorderCBClick);
    connect(BWNE, &TNumberEdit::OnValueUpdate, this, &TTextBoxDataForm::BWNEValueUpdate);
    connect(BackgroundCB, &QCheckBox::clicked, this, &TTextBoxDataForm::BackgroundCBClick);
    connect(BorderColorButton, &QPushButton::clicked, this, [this] {
        QColor color = Box->BorderColor;
        if (AskColor(this, color))
            Box->SetBorderColor(color);
    });
    connect(BackgroundColorButton, &QPushButton::clicked, this, [this] {
        QColor color = Box->BackgroundColor;
        if (AskColor(this, color))
            Box->SetBackgroundColor(color);
    });
}

// Switches the border and everything that depends on it. Without a border the width edit is
// disabled and blank; with one, its number is written back into the text.
void TTextBoxDataForm::BorderCBClick()
{
    const bool border = BorderCB->isChecked();
    Box->SetBorder(border);
    BorderColorButton->setEnabled(border);
    BWNE->setEnabled(border);
    if (border)
        BWNE->setText(QString::fromStdString(TNumberEdit::FormatPattern("0", BWNE->GetValue())));
    else
        BWNE->clear();
}

void TTextBoxDataForm::BWNEValueUpdate()
{
    // The number is rounded to a whole width and capped at WidestBorder: 3.2 gives 3, and 27.4
    // gives 27 and then 20.
    const int width = std::min(WidestBorder, RoundHalfAway(BWNE->GetValue()));
    Box->SetBorderWidth(width);
}

void TTextBoxDataForm::BackgroundCBClick()
{
    // The check box says the opposite of the property: checked means a filled background, so
    // Transparent is false.
    Box->SetTransparent(!BackgroundCB->isChecked());
    BackgroundColorButton->setEnabled(BackgroundCB->isChecked());
}

void TTextBoxDataForm::WriteBack()
{
    Box->SetName(NameEdit->text().toStdString());
    Box->SetLines(LinesOf(Memo));
}

// Restores what the live handlers can change. The name is absent because only WriteBack sets it.
void TTextBoxDataForm::UndoLiveEdits()
{
    Box->Lines = LinesAtOpening;
    Box->SetPosition(PositionAtOpening.x, PositionAtOpening.y);
    Box->SetBorder(BorderAtOpening);
    Box->SetBorderWidth(BorderWidthAtOpening);
    Box->SetBorderColor(BorderColorAtOpening);
    Box->SetTransparent(TransparentAtOpening);
    Box->SetBackgroundColor(BackgroundColorAtOpening);
    Box->SetAlignment(AlignmentAtOpening);
    Box->SetFont(FontAtOpening);
    // Lines was assigned directly and not through SetLines, so the size is brought up to date
    // here, after the text, border and font are all back.
    Box->UpdateBoxSize();
}

// Returns false both for an object that is not a location label and for a cancelled dialog, so the
// caller cannot tell the two apart.
bool ShowLocationLabelDataForm(TMapObject& object, bool)
{
    auto* label = dynamic_cast<TLocationLabel*>(&object);
    if (label == nullptr)
        return false;
    TLocationLabelDataForm form(QApplication::activeWindow(), label);
    return form.exec() == QDialog::Accepted;
}

// The same contract as ShowLocationLabelDataForm, for text boxes: true only when the dialog was
// accepted.
bool ShowTextBoxDataForm(TMapObject& object, bool)
{
    auto* box = dynamic_cast<TTextBox*>(&object);
    if (box == nullptr)
        return false;
    TTextBoxDataForm form(QApplication::activeWindow(), box);
    return form.exec() == QDialog::Accepted;
}
