#pragma once
// The signal generator's dialog. Page "Properties": name and switch, the output signal's connections
// (they take effect at once). Page "Equation": y = f(x) typed or composed on a keypad, the domain and
// the repetitions; an equation the parser refuses shows its message and puts the caret where it
// failed, and OK stays open. Page "Graph": a preview of the signal, with line, markers and labels
// switched at once. Name, equation and domain reach the generator on OK only.
#include "dialogs/TPropertyDialog.h"

#include <QComboBox>
#include <QTreeView>

#include <functional>
#include <string>

class QChartView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QValueAxis;
class TChannelTreeModel;
class TDataChannel;
class TMapObject;
class TNumberEdit;
class TSignalGenerator;

// The present connections; a channel of the map-data tree dropped here is connected, and an item
// dragged from here to the tree is disconnected.
class TConnectionCombo : public QComboBox
{
    Q_OBJECT

public:
    static inline const QString ConnectionMimeType = QStringLiteral("application/x-vortisan-signal-connection");
    using QComboBox::QComboBox;
    std::function<bool()> Accepts;
    std::function<void()> OnDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint PressPoint;
    bool Pressed = false;
};

// The map-data tree; takes drops of connection items.
class TMapDataTree : public QTreeView
{
    Q_OBJECT

public:
    using QTreeView::QTreeView;
    std::function<bool()> Accepts;
    std::function<void()> OnDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TEquationForm : public TPropertyDialog
{
    Q_OBJECT

public:
    // What the message panel says when the domain, not the equation, fails the test.
    static inline const QString DomainMessage =
        QStringLiteral(" Domain not valid: dx must be above 0 and give fewer than 10,000,000 points.");

    TEquationForm(QWidget* parent, TSignalGenerator* generator);
    ~TEquationForm() override;

    void done(int result) override;

    // Tests the equation; draws it when it passes, else shows why; false on failure. An empty equation
    // draws nothing and passes.
    bool RefreshPreview();
    // The output signal goes to the channel of the tree's selected node / the combo's selected one stops.
    void ConnectSelected();
    void DisconnectSelected();
    bool ConnectionDropAccepted() const;
    bool DisconnectDropAccepted() const;

    QLineEdit* NameEdit = nullptr;
    QComboBox* EnabledCB = nullptr;
    QRadioButton* StandardRB = nullptr;
    QRadioButton* SmallRB = nullptr;
    QRadioButton* LabelRB = nullptr;
    TConnectionCombo* CCB = nullptr;
    QPushButton* DisconnectButton = nullptr;
    TMapDataTree* TV = nullptr;
    TChannelTreeModel* DataModel = nullptr;
    QTabWidget* PageControl = nullptr;
    QLineEdit* Edit = nullptr;
    QToolButton* InvSB = nullptr;
    QLabel* MessagePanel = nullptr;
    TNumberEdit* XoNE = nullptr;
    TNumberEdit* XfNE = nullptr;
    TNumberEdit* DxNE = nullptr;
    TNumberEdit* NNE = nullptr;
    TNumberEdit* RepetitionsNE = nullptr;
    QChartView* Chart = nullptr;
    QLineSeries* Series1 = nullptr;
    QCheckBox* ShowLineCB = nullptr;
    QCheckBox* ShowMarkerCB = nullptr;
    QCheckBox* ShowLabelCB = nullptr;
    QRadioButton* PeriodRB = nullptr;
    QRadioButton* DomainRB = nullptr;

protected:
    void WriteBack() override;
    void StoreOnClose(bool accepted) override;

private:
    QWidget* MakePropertiesPage();
    QWidget* MakeEquationPage();
    QWidget* MakeKeypad(QWidget* parent);
    QWidget* MakeGraphPage();
    // Appends to the end of the equation; `focus`: the caret goes to the end and the edit gets the focus.
    void Append(const QString& text, bool focus = true);
    void FillConnections();
    void FillTree();
    void ShowChartOptions();
    // The domain entries after one of them changed.
    void XoChanged();
    void PointsChanged();
    void DxChanged();
    void XfChanged();
    // A point count of 0 becomes 10.
    int Points();
    void SetXf();

    TSignalGenerator* Generator;
    QValueAxis* AxisX = nullptr;
    QValueAxis* AxisY = nullptr;
};

bool ShowEquationForm(TMapObject& object, bool flag);
