/*
 * Provides the frame and the building blocks of a tabbed sensor dialog. The constructor makes the
 * tab widget with the properties page as page 0; AddPage, AddGroup and the row helpers then fill
 * further pages from the outside in. Finish has to come last, since it closes the pages with
 * stretch, picks the opening page and lays out the tabs above the buttons.
 */
#include "dialogs/TSensorPagesForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TDataBus.h"
#include "sensors/TSensor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TSensorPagesForm::TSensorPagesForm(QWidget* parent, TSensor* sensor, std::string formName, std::string helpKeyword,
                                   const TSensorPageOptions& options)
    : TPropertyDialog(parent, std::move(formName), std::move(helpKeyword)), SensorObject(sensor)
{
    Watch(sensor);
    setWindowTitle(QString::fromStdString(sensor->BaseName).trimmed());
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PropertiesTabSheet = new TSensorPropertiesPage(PageControl, sensor, options);
    PropertiesTabSheet->setObjectName(QStringLiteral("PropertiesTabSheet"));
    PageControl->addTab(PropertiesTabSheet, QStringLiteral("&Properties"));
    // A number still being typed counts before the page changes.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { CommitPendingEdits(); });
}

QWidget* TSensorPagesForm::AddPage(const char* name, const QString& caption)
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QString::fromLatin1(name));
    // The layout installs itself on the page, which owns it from then on; AddGroup and Finish find
    // it again through the page.
    new QVBoxLayout(page);
    PageControl->addTab(page, caption);
    return page;
}

// Returns the grid to fill, not the box; a caller that needs the box as parent for its widgets
// passes `group`, others may pass null.
QGridLayout* TSensorPagesForm::AddGroup(QWidget* page, const char* name, const QString& caption, QGroupBox** group)
{
    auto* box = new QGroupBox(caption, page);
    box->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(box);
    if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout()))
        layout->addWidget(box);
    if (group != nullptr)
        *group = box;
    return grid;
}

QHBoxLayout* TSensorPagesForm::Row(QGridLayout* grid, int row, int column)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(2);
    // The grid takes ownership of the row, so the caller fills it but does not delete it.
    grid->addLayout(layout, row, column);
    return layout;
}

// Takes row 0 of the grid, so value rows start at 1. The mode is used as button index: 0 Measured,
// 1 Unknown.
TRadioGroup* TSensorPagesForm::AddModeRow(QGridLayout* grid, QWidget* parent, uint8_t mode)
{
    grid->addWidget(MakeLabel(parent, "ML", QStringLiteral("Mode:")), 0, 0);
    auto* group =
        new TRadioGroup(parent, "ModeRG", QString(), {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
    group->SetItemIndex(mode);
    grid->addWidget(group, 0, 1, 1, 2);
    return group;
}

TNumberEdit* TSensorPagesForm::AddValueRow(QGridLayout* grid, int row, QLabel* label, const TNumberRow& edit,
                                           const std::function<QComboBox*()>& makeUnits, const char* noteName)
{
    // The label's parent also becomes the parent of the field and the note, so the label must
    // already have one.
    QWidget* parent = label->parentWidget();
    grid->addWidget(label, row, 0);
    QHBoxLayout* line = Row(grid, row, 1);
    TNumberEdit* value = MakeNumberEdit(parent, edit);
    line->addWidget(value);
    // The combo is made by a callback at this point, after the number field, because Qt's default
    // tab order follows creation.
    line->addWidget(makeUnits());
    if (noteName != nullptr)
        line->addWidget(MakeLabel(parent, noteName, QStringLiteral("East of North")));
    line->addStretch(1);
    return value;
}

QComboBox* TSensorPagesForm::ChannelUnitCombo(QWidget* parent, const char* name, int channelIndex) const
{
    TDataChannel* channel = SensorObject->GetDataBus().GetChannel(channelIndex);
    TUnitsCombo units;
    // A missing channel, one the sensor does not own or one without units all give an empty,
    // disabled combo with index -1.
    const bool owns =
        channel != nullptr && SensorObject->OwnsChannel(channel, 0) && SensorObject->FillUnitsCombo(units, channel, 0);
    QComboBox* combo =
        MakeUnitCombo(parent, name, owns ? units.Items : std::vector<std::string>{}, owns ? units.ItemIndex : -1);
    combo->setEnabled(owns);
    return combo;
}

void TSensorPagesForm::Finish(int page)
{
    // Starts at 1 to leave the properties page alone; the stretch keeps the groups at the top of a
    // page.
    for (int i = 1; i < PageControl->count(); ++i)
        if (auto* layout = qobject_cast<QVBoxLayout*>(PageControl->widget(i)->layout()))
            layout->addStretch(1);
    // A negative, too large or hidden page falls back to 1, or to 0 when there is only the
    // properties page. With three tabs, a page of 3 opens 1. Tabs must be hidden before this call
    // to be seen as such.
    if (page < 0 || page >= PageControl->count() || !PageControl->isTabVisible(page))
        page = PageControl->count() > 1 ? 1 : 0;
    PageControl->setCurrentIndex(page);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(MakeButtonRow());
}

void TSensorPagesForm::UndoLiveEdits()
{
    PropertiesTabSheet->UndoLiveEdits();
}

void TSensorPagesForm::StoreOnClose(bool)
{
    // Keeps the real tab index, not just 0 or 1, and does so for a cancelled dialog too.
    SensorObject->SetDialogPage(PageControl->currentIndex());
}
