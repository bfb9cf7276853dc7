/*
 * Lets the user rename and weigh the user gases on working copies of the tracer tables. Load fills
 * the copies, Select commits the species being left before it shows the next, and Commit moves
 * both edits into the copies and emits NameCommitted. Current ties the edits to one table slot, so
 * it must not change before the texts it belongs to are committed. The dialog gets the result
 * through Names and Weights.
 */
#include "dialogs/TUserGasPanel.h"

#include "dialogs/DialogControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
bool IsUserGas(int species)
{
    // Half-open range: the first particulate tracer is already outside, and -1 for no species
    // fails the lower bound.
    return species >= FirstUserTracer && species < FirstParticulateTracer;
}
} // namespace

TUserGasPanel::TUserGasPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("SpeciesPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* row = new QHBoxLayout(this);
    TNL = MakeLabel(this, "TNL", QStringLiteral("Name:"));
    TracerNameEdit = new QLineEdit(this);
    TracerNameEdit->setObjectName(QStringLiteral("TracerNameEdit"));
    TracerNameEdit->setMaxLength(60);
    new TEnterSwallower(TracerNameEdit, [this] { Commit(); });
    GMWL = MakeLabel(this, "GMWL", QStringLiteral("GMW:"));
    GMWNE = MakeNumberEdit(this, {"GMWNE", esPositiveDouble, 2, 3, true, false});
    GMWNE->setMaximumWidth(90);
    connect(GMWNE, &TNumberEdit::OnValueUpdate, this, [this] { Commit(); });
    row->addWidget(TNL);
    row->addWidget(TracerNameEdit, 1);
    row->addWidget(GMWL);
    row->addWidget(GMWNE);
    Grey();
}

void TUserGasPanel::Load(const TTracerNameTable& names, const TMolecularWeightTable& weights)
{
    // The edits are not refreshed here; a Select must follow. Load with no user gas current, or
    // that Select first commits the old texts into the new copies.
    WorkingNames = names;
    WorkingWeights = weights;
}

void TUserGasPanel::Select(int species)
{
    // Commit indexes by Current, so it has to run before Current moves on.
    if (IsUserGas(Current) && isEnabled())
        Commit();
    Current = species;
    SetPanelEnabled(IsUserGas(species));
    if (species >= 0 && species < TracerCount) {
        TracerNameEdit->setText(QString::fromStdString(WorkingNames[static_cast<std::size_t>(species)]));
        GMWNE->SetValue(WorkingWeights[static_cast<std::size_t>(species)]);
    }
}

void TUserGasPanel::Commit()
{
    if (!IsUserGas(Current))
        return;
    const std::string name = TracerNameEdit->text().trimmed().toStdString();
    // A tracer's name heads columns of output files: a character Latin-1 lacks is refused here.
    if (!name.empty() && !RefusedAsUnstorable(TracerNameEdit, TracerNameEdit->text()))
        WorkingNames[static_cast<std::size_t>(Current)] = name;
    else
        TracerNameEdit->setText(QString::fromStdString(WorkingNames[static_cast<std::size_t>(Current)]));
    // The weight is stored even when the name was refused and its old text put back.
    WorkingWeights[static_cast<std::size_t>(Current)] = GMWNE->GetValue();
    Q_EMIT NameCommitted(Current, WorkingNames[static_cast<std::size_t>(Current)]);
}

void TUserGasPanel::Grey()
{
    // Species 0 is no user gas, so a later Select or Commit writes nothing from the cleared edits.
    Current = 0;
    SetPanelEnabled(false);
    TracerNameEdit->clear();
    GMWNE->clear();
    GMWNE->setModified(false);
}

void TUserGasPanel::SetPanelEnabled(bool enabled)
{
    // Select tests this enabled state of the frame before it commits.
    setEnabled(enabled);
    SetControlEnabled(TracerNameEdit, TNL, enabled);
    SetControlEnabled(GMWNE, GMWL, enabled);
}
