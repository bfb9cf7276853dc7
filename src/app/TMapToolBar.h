#pragma once
// The map tools of the main window: the tool buttons of the tabs, the pointer and the query button, the
// Draw menu that presses the same buttons, the option controls beside the tabs (colour, line width,
// output mode, rotation angle, scale, measured length), the editing commands of the Edit menu and the
// Actions tab, and the Select menu. The project carries out every tool and command; this chooses them.
//
// The main window builds the controls (by their objectNames) and makes one TMapToolBar, which wires them
// and answers the window's SelectMapTool. It also owns the connect panel's widget.
#include "app/TUiRegistry.h"

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;
class TConnectPanelForm;
class TMainForm;
class TMapObject;
class TProject;

class TMapToolBar : public QObject
{
    Q_OBJECT

public:
    // The tabs of PageControl, in order.
    enum TTab
    {
        ViewTab,
        EditTab,
        ActionsTab,
        PlatformsTab,
        SensorsTab,
        ShapesTab,
        DataTab,
        MiscellaneousTab
    };

    // The tools of the tabs: the UI records (ui/UiKinds.cpp) that select a tool, found by tab and tag.
    using TToolRow = TToolUiRecord;
    static const std::vector<TToolRow>& ToolRows();
    // The row of a tab and tag, or null.
    static const TToolRow* FindToolRow(int tab, int tag);
    // The Draw menu items and the buttons they press (null: the item does nothing): the tools' items from
    // their UI records, then the window's own (pointer, query, the output modes).
    struct TDrawItem
    {
        const char* Item;
        const char* Button;
    };
    static const std::vector<TDrawItem>& DrawItems();

    explicit TMapToolBar(TMainForm& form);
    ~TMapToolBar() override;

    // ---- Choosing tools ----
    void SpeedButtonClick(QToolButton* sender);
    void PointerSBClick();
    void PointerSBDblClick();
    void ApplyToolButton(QToolButton* button);
    void ReleaseToolButtons(QToolButton* except);
    void ReleaseMapToolButtons(QToolButton* except);
    // Presses the button of tool 8, 3, 4, 5, 20 or 2, else the pointer, and runs its handler.
    void SelectMapTool(int tool);
    void DrawMIClick(QAction* sender);
    // Places the option controls after a tool change.
    void UpdateToolPanels();
    // Line sensors, multi-path and multi-point sensors and transect plots show their length.
    void ShowMeasurement(TMapObject* object, bool show);
    // Enables the buttons and Draw items of the tools that can be used; a placing tool whose kind
    // cannot be placed, or read back from a project file, stays disabled.
    void RefreshToolAvailability();
    // Locks the buttons and Draw items of the data-source tools while a real-time server is on the map;
    // unlocked, each follows its tool's availability again.
    void LockInputTools(bool lock);

    // ---- Option controls ----
    void RotationAngleNumberEditValueUpdate(double degrees);
    void RescaleNumberEditValueUpdate(double scale);
    // The colour box's swatches in the project's colours.
    static void PaintColorSwatches(QComboBox& box, const TProject& project);
    void ColorComboBoxChange(int index);
    void LineWidthNEValueUpdate(double width);
    void OutputModeComboBoxChange(int index);
    void TapeNEValueUpdate(double length);
    void TapeCBChange(int index);
    void MapGridSBDblClick();

    // ---- Editing and selection commands ----
    void CopyMIClick();
    void PasteMIClick();
    void EditDelMIClick();
    void EditFrontMIClick();
    void EditBackMIClick();
    void EditMergeMIClick(bool merge);
    void EditLockMIClick();
    // The lock button's glyph and hint for the item's state: the hint says what a press will do.
    void ShowLockGlyph(bool locked);
    void SelectMenuItemClick(QAction* item);

    TConnectPanelForm* ConnectPanelForm() const { return PanelForm; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TProject* Project() const;
    QToolButton* Button(const char* name) const;
    QAction* Action(const char* name) const;
    QWidget* Widget(const char* name) const;
    int TabOf(const QWidget* button) const;
    int ActiveTab() const;
    // The tool of a button (pointer 1, query 2, a tab's row), 0 for none.
    uint8_t ToolOf(const QToolButton* button, std::string* name = nullptr) const;
    QToolButton* ButtonOfTool(uint8_t tool) const;
    std::vector<QToolButton*> ToolButtons() const;
    void WireControls();
    void ShowMeasurePanel(const char* caption, bool withHeight);

    TMainForm& Form;
    TConnectPanelForm* PanelForm = nullptr;
    QLabel* MeasureCaption = nullptr;
    bool InputToolsLocked = false;
};
