#pragma once
// The name and molecular-weight panel below the species list. It keeps working copies of the tracer
// table's names and weights; only the user gases (species 37 to 41) may be renamed and weighed, and
// the panel is greyed for every other species. The copies reach the tracer table only when the dialog
// closes with OK.
#include "project/TTracerSpecies.h"

#include <QFrame>

#include <string>

class QLabel;
class QLineEdit;
class TNumberEdit;

class TUserGasPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TUserGasPanel(QWidget* parent = nullptr);

    void Load(const TTracerNameTable& names, const TMolecularWeightTable& weights);
    // Commits what the panel shows for the current species, then shows the species (-1: none).
    void Select(int species);
    // The panel's texts become the current user gas's working name and weight.
    void Commit();
    // No species: greyed, the weight shows no text.
    void Grey();

    int CurrentSpecies() const { return Current; }
    const TTracerNameTable& Names() const { return WorkingNames; }
    const TMolecularWeightTable& Weights() const { return WorkingWeights; }

    QLineEdit* TracerNameEdit = nullptr;
    TNumberEdit* GMWNE = nullptr;

Q_SIGNALS:
    // A user gas was given a name (the list shows it at once).
    void NameCommitted(int species, const std::string& name);

private:
    void SetPanelEnabled(bool enabled);
    QLabel* TNL = nullptr;
    QLabel* GMWL = nullptr;
    TTracerNameTable WorkingNames{};
    TMolecularWeightTable WorkingWeights{};
    int Current = 0;
};
