#pragma once
// The UI half of the kind registry: one UI record per button or tool of the map's tabs (its tab and slot,
// its button, the tool it selects and the names it shows) and one per kind of map object (its property
// dialog), and one per class of result window. The main window builds the tool buttons from the records
// and the map tool bar finds its tools in them; the dialogs and result windows are installed in their
// services at start.
//
// The records are registered at the top of the UI library, in ui/UiKinds.cpp (RegisterUiKinds), the one
// file of the UI that may name every dialog. To give a kind its dialog: one line there, for example
//     r.RegisterKind({TKind::TextBox, "TTextBoxForm", ShowTextBoxForm, "IDH_TEXTBOX"});
// and its tool's button and Draw menu item:
//     r.RegisterTool({T::MiscellaneousTab, 2, "TextBoxSB", TMapTool::TextBox, "Text box", "textbox", false, 1000,
//                     "IDH_MAINWINDOW"})
//         .InDrawMenu("DrawMiscellaneousMI", 3, "DrawTextBoxMI", "&Text Box");
#include "mapobjects/TKind.h"
#include "platform/DialogService.h"
#include "platform/ResultWindowService.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The map tools (mapobjects/TMapTool.h), declared here so that a new tool code rebuilds only the
// files that use the codes.
enum class TMapTool : uint8_t;
// A button or tool of the tabs of PageControl.
struct TToolUiRecord
{
    int Tab = 0;
    int Tag = 0; // the slot: the button's tag
    const char* Button = ""; // "" for a tool without a button of its own
    TMapTool Tool{}; // None for a button that selects no tool (the Actions tab)
    const char* Hint = ""; // the button's hint; "" for a tool without a button
    const char* Icon = ""; // the button's icon: app/icons/<name>.svg
    bool Hidden = false;
    // The main window's help context while the tool is on; 1000 the window's.
    int HelpContext = 1000;
    // The help page (keyword) its context opens: "IDH_MAINWINDOW" for a tool with the window's context;
    // "" for a button that selects no tool.
    const char* HelpPage = "";
    // Shown in ToolTypePanel; "" for a button that selects no tool. Left empty, registering takes the
    // tool's name in the project's tool table (project/TMapTools.h), which a kind's record gives.
    const char* Name = "";
    // The tool's item of the Draw menu: the submenu it stands in, its place among that submenu's items
    // (from 1), its objectName and caption, and whether it presses the tool's button (an item that does
    // not does nothing). No submenu: no item.
    struct TDrawMenuItem
    {
        const char* Menu = "";
        int Place = 0;
        const char* Item = "";
        const char* Caption = "";
        bool Presses = true;
    };
    TDrawMenuItem Draw{};
    // The caption of the measure panel while the tool is on ("": the panel stays hidden): what the tool
    // measures as the pointer moves (" Distance:", " Length:").
    const char* MeasureCaption = "";

    // Gives the tool its item of the Draw menu.
    TToolUiRecord& InDrawMenu(const char* menu, int place, const char* item, const char* caption, bool presses = true)
    {
        Draw = TDrawMenuItem{menu, place, item, caption, presses};
        return *this;
    }
    // Gives the tool its measure panel's caption.
    TToolUiRecord& Measures(const char* caption)
    {
        MeasureCaption = caption;
        return *this;
    }
};

// A kind of map object: the form of its property dialog, the dialog itself and the help page (keyword)
// its Help button and F1 open; the caption of its length in the main window's length field while one is
// selected alone ("": its length is not shown); whether its dialog edits nothing, so that it opens after
// a completed run too.
struct TKindUiRecord
{
    TKind Kind{};
    const char* FormName = "";
    DialogService::Factory Dialog;
    const char* HelpPage = "";
    const char* LengthCaption = "";
    bool EditsNothing = false;
    // The page of a dialog whose Help button opens none (the condition-number plot's).
    static constexpr const char* NoHelpPage = "(none)";
};

class TUiRegistry
{
public:
    // The registry of the program, filled with the UI's records on first use.
    static TUiRegistry& Instance();

    // A button or tool; the record as registered, to be given its Draw menu item.
    TToolUiRecord& RegisterTool(TToolUiRecord record);
    void RegisterKind(TKindUiRecord record);
    // A question window of the program (no object behind it), by its form name.
    void RegisterQuestion(const char* formName, DialogService::Question question)
    {
        QuestionRecords[formName] = std::move(question);
    }
    // A window an object opens that is not the dialog of its kind (a notice), by its form name.
    void RegisterObjectForm(const char* formName, DialogService::Factory factory)
    {
        ObjectFormRecords[formName] = std::move(factory);
    }
    // The window of a class of result windows (a plot's results, the chart recorder's chart, the
    // camera's image player), by its class name.
    void RegisterResultWindow(const char* windowClass, ResultWindowService::Factory factory)
    {
        ResultWindowRecords[windowClass] = std::move(factory);
    }
    // Every button and tool, in the order of their buttons on the tabs.
    const std::vector<TToolUiRecord>& Tools() const { return ToolRecords; }
    // The help context of the tool: its first record's (a test's first); 1000 (the main window's) for a
    // tool without one.
    int ToolHelpContext(uint8_t tool) const;
    // The help page of a help context: that of the first tool record (a test's first) with the context
    // and a page; "" when no record has one.
    std::string ContextHelpPage(int context) const;
    // The record of a tool (a test's first, else the program's last), or null.
    const TToolUiRecord* FindTool(TMapTool tool) const;
    // The record of a kind (a test's first), or null.
    const TKindUiRecord* FindKind(uint8_t kind) const;
    // Registers the dialog of every kind and every question window with the service.
    void InstallDialogs(DialogService& service) const;
    // Registers every result window with the service.
    void InstallResultWindows(ResultWindowService& service) const;

    // Test registrations, removed by kind.
    void RegisterTestKind(TKindUiRecord record);
    void RemoveTestKind(uint8_t kind);
    // Test tool records, asked before the program's for help contexts and pages, removed by tool. They
    // make no button.
    void RegisterTestTool(TToolUiRecord record) { TestToolRecords.push_back(record); }
    void RemoveTestTool(TMapTool tool);

private:
    TUiRegistry() = default;
    std::vector<TToolUiRecord> ToolRecords;
    std::vector<TToolUiRecord> TestToolRecords;
    std::map<uint8_t, TKindUiRecord> KindRecords;
    std::map<uint8_t, TKindUiRecord> TestKindRecords;
    std::map<std::string, DialogService::Question> QuestionRecords;
    std::map<std::string, DialogService::Factory> ObjectFormRecords;
    std::map<std::string, ResultWindowService::Factory> ResultWindowRecords;
};

// Registers the UI record of every button, tool and kind: defined at the top of the UI library
// (ui/UiKinds.cpp), called once when the registry is first used.
void RegisterUiKinds(TUiRegistry& registry);
