// Every menu item and tool button of the main window, pressed through the event loop in three states: a
// new project, a project with an object of each kind (overlapping shapes among them selected), and a
// paused run. Each control must be enabled in one of the states and do there something a person sees
// (the window's controls, the map, a window or dialog that opens, a question asked, the project's
// objects, tool or zoom), unless it is hidden or does nothing by design: those are listed below with
// the reason. Dialogs that open are closed with Cancel; questions take the headless answers.
// VORTISAN_WALK_REPORT=1 prints what the walk found for every control.
#include "MainFormFixture.h"

#include "app/THelpForm.h"
#include "app/TUiRegistry.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/RecordObjects.h"
#include "mapobjects/TMapTool.h"
#include "platforms/TConditionNumberPlot.h"
#include "shapes/TProjectColor.h"
#include "shapes/TRectangle.h"
#include "platform/DialogService.h"
#include "project/TMapTools.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

using namespace vortisan::test;

namespace {

struct TExemption
{
    const char* Name;
    const char* Reason;
};

// Controls that no state shows.
const TExemption HiddenControls[] = {
    {"UndoMI", "the project keeps no undo: the item stays hidden and disabled"},
    {"TDGMI", "the catalog generator is opened from the catalog manager's New..."},
    {"SMGMI", "no object shows the model grids' Select item"},
    {"PSSMI",
     "shown only while a stability sensor of an older project is present; the wind model takes it over and "
     "deletes it as the project opens"},
    {"ODSB", "the object data display button is hidden and has no action"},
    {"SondeSB", "the sonde's button is hidden"},
    {"VMGMI", "no object shows the model grid's View item"},
};

// Controls that are shown but by design change nothing a person sees.
const TExemption InertControls[] = {
    {"DrawCurvedTransectMI", "the curved transect's Draw item has no action"},
    {"DrawMultiPathConcentrationMI", "the multi-path sensor's Draw item has no action"},
    {"VSMI",
     "hides and shows the objects of the surfaces' layer, where no kind is drawn: a shape in a surface colour is a "
     "shape, shown and hidden with Area Sources"},
    {"VTDMI", "sets only its mark, which the backward model's next run reads to draw its touchdowns"},
    {"VTMI", "sets only its mark, which the forward model's next run reads to draw its trajectories"},
};

template <std::size_t N> const char* FindReason(const TExemption (&list)[N], const std::string& name)
{
    for (const TExemption& each : list)
        if (name == each.Name)
            return each.Reason;
    return nullptr;
}

using TSnapshot = std::map<std::string, std::string>;

// What the walk found for one control over the states.
struct TFinding
{
    bool Shown = false;
    bool Enabled = false;
    bool Observable = false;
    std::string What; // the first change it made
    std::vector<std::string> States; // the states in which it was enabled
};

class TMainFormControlWalkTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        TUiRegistry::Instance().InstallDialogs(Dialogs);
        SetCurrentDialogService(&Dialogs);
        QuitOnClose = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        // Every modal dialog that opens is noted and closed as Cancel closes it, so that no press waits.
        QObject::connect(&ModalWatch, &QTimer::timeout, &ModalWatch, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            if (!modal->property("walkSeen").toBool()) {
                modal->setProperty("walkSeen", true);
                ++ModalsSeen;
            }
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        ModalWatch.start(0);
        // A project in the file history, so that the history's button and items have something to open.
        WriteProjectFile(PathOf("site.vsx"));
        Begin();
    }
    void TearDown() override
    {
        ModalWatch.stop();
        Sources.BetweenSteps = nullptr;
        // The walk pressed the priority items; the program's own priority comes back.
        if (Form != nullptr)
            Configuration->ApplyPriorityClass(32);
        SetCurrentDialogService(nullptr);
        QApplication::setQuitOnLastWindowClosed(QuitOnClose);
        MainFormFixture::TearDown();
    }

    // A fresh window with its new untitled project, shown.
    void Begin()
    {
        if (Form != nullptr) {
            FormScope.reset();
            Form.reset();
            Configuration.reset();
            Session().Reset();
            Configuration = std::make_unique<TConfiguration>(
                std::make_unique<SettingsStore>(HomePath + "settings.ini"), Arguments(), HomePath + "home/");
            Form = std::make_unique<TMainForm>(*Configuration);
            FormScope = std::make_unique<ShellViewScope>(*Form);
        }
        Form->FormActivate();
        Form->AddFileHistoryEntry(PathOf("site.vsx"), false);
        Form->show();
        // What the walk reads is the controls' state and the map's pixels, not the window painted anew
        // after every press.
        Form->setUpdatesEnabled(false);
        QTest::qWait(1);
        Form->GetProject()->Clock->UpdateRunControls();
    }

    // An object of each kind (by its tool, else as a project file would bring it), a data connection, a
    // surface, and overlapping shapes: a merged pair and a shape of its own selected, another shape lying
    // over the pair unselected, so that the editing commands change what the map shows.
    void PlaceEveryKind()
    {
        TProject& project = *Form->GetProject();
        int place = 0;
        for (int code = 1; code < 256; ++code) {
            const TMapToolInfo* info = FindMapTool(static_cast<uint8_t>(code));
            if (info == nullptr || info->Placing == TPlacingKind::None || info->Placing == TPlacingKind::Import ||
                !IsMapToolAvailable(static_cast<uint8_t>(code)))
                continue;
            const TPoint at{20 + (place % 12) * 62, 20 + (place / 12) * 55};
            project.SetDrawingColor(project.GetDrawingColor(place % 8));
            ++place;
            ASSERT_NE(PlaceByDrag(project, *info, static_cast<uint8_t>(code), at), nullptr) << info->PaletteName;
        }
        new TConditionNumberPlot(&project, 560, 420, 480, 340);
        TMapObject* generator = nullptr;
        TMapObject* logger = nullptr;
        for (TMapObject* object : MapObjectList().Items()) {
            if (object->Kind == TKind::SignalGenerator)
                generator = object;
            else if (logger == nullptr && object->Kind == TKind::DataLogger)
                logger = object;
        }
        ASSERT_TRUE(generator != nullptr && logger != nullptr);
        ASSERT_TRUE(generator->GetDataBus().GetChannel(0)->ConnectTo(logger->GetDataBus().GetChannel(0)));

        const auto shape = [&project](int colour, uint8_t colourClass, TPoint from, TPoint to) {
            project.SetDrawingColor(project.GetDrawingColor(colour));
            project.ColorMode = colourClass;
            return new TRectangle(&project, nullptr, to.x, to.y, from.x, from.y);
        };
        shape(5, ColorClass::Surface, {620, 340}, {700, 420});
        TRectangle* low = shape(1, ColorClass::Source, {40, 340}, {160, 420});
        TRectangle* partner = shape(2, ColorClass::Source, {200, 340}, {260, 400});
        shape(3, ColorClass::Source, {100, 370}, {190, 450});
        TRectangle* single = shape(4, ColorClass::Source, {300, 340}, {360, 400});
        project.ColorMode = ColorClass::Source;
        QTest::qWait(1);
        Trigger("SelNoneMI");
        low->SetSelected(true);
        partner->SetSelected(true);
        project.MergeSelection(true);
        Trigger("SelNoneMI");
        low->SetSelected(true);
        single->SetSelected(true);
        Pump.ProcessMessages();
        QTest::qWait(1);
        ASSERT_GE(project.GetSelectionCount(), 2);
    }

    // Whether the project, its objects and its run state are still those of the state being walked.
    std::string StateKey() const
    {
        const auto& run = Session().Project;
        std::ostringstream key;
        key << Form.get() << ' ' << Form->isVisible() << ' ' << Form->GetProject() << ' '
            << MapObjectList().Items().size() << ' ' << run.SimulationAtRest << run.SimulationRunning
            << run.SimulationPaused << run.SimulationDone;
        return key.str();
    }

    // ---- The controls ----

    static bool IsControl(const QToolButton* button, const QWidget* form)
    {
        return button->window() == form && !button->objectName().isEmpty() &&
            !button->objectName().startsWith(QLatin1String("qt_")) &&
            qobject_cast<QTabBar*>(button->parentWidget()) == nullptr;
    }
    std::vector<QObject*> Controls() const
    {
        std::vector<QObject*> controls;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                if (action->menu() != nullptr)
                    walk(action->menu());
                else
                    controls.push_back(action);
            }
        };
        for (QAction* top : Form->menuBar()->actions())
            if (top->menu() != nullptr)
                walk(top->menu());
        for (QToolButton* button : Form->findChildren<QToolButton*>())
            if (IsControl(button, Form.get()))
                controls.push_back(button);
        return controls;
    }
    std::vector<std::string> ControlNames() const
    {
        std::vector<std::string> names;
        for (QObject* control : Controls())
            names.push_back(NameOf(control));
        return names;
    }
    QObject* ControlNamed(const std::string& name) const
    {
        for (QObject* control : Controls())
            if (NameOf(control) == name)
                return control;
        return nullptr;
    }
    static std::string NameOf(const QObject* control)
    {
        const QString name = control->objectName();
        if (!name.isEmpty())
            return name.toStdString();
        const auto* action = qobject_cast<const QAction*>(control);
        return "(unnamed " + (action != nullptr ? action->text() : QString()).toStdString() + ")";
    }
    // The tab page that holds the button, and its index; -1 outside the tabs.
    int TabOf(const QWidget* button, QWidget** page = nullptr) const
    {
        auto* tabs = Form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
        for (int i = 0; tabs != nullptr && i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(button)) {
                if (page != nullptr)
                    *page = tabs->widget(i);
                return i;
            }
        return -1;
    }
    // Shown to a person: a menu item with every menu above it, a button on its tab or on the window.
    bool Shown(QObject* control) const
    {
        if (auto* action = qobject_cast<QAction*>(control))
            return action->isVisible() && MenusAbove(action, [](QAction* item) { return item->isVisible(); });
        auto* button = static_cast<QToolButton*>(control);
        QWidget* page = nullptr;
        const int tab = TabOf(button, &page);
        if (tab < 0)
            return button->isVisibleTo(Form.get());
        return Form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->isTabVisible(tab) &&
            button->isVisibleTo(page);
    }
    bool Enabled(QObject* control) const
    {
        if (auto* action = qobject_cast<QAction*>(control))
            return action->isEnabled() && MenusAbove(action, [](QAction* item) { return item->isEnabled(); });
        return static_cast<QToolButton*>(control)->isEnabled();
    }
    // Whether the test holds for each menu above the item, up to the menu bar.
    template <class Test> bool MenusAbove(QAction* item, Test test) const
    {
        const auto above = [this](QAction* action) -> QAction* {
            for (QMenu* menu : Form->findChildren<QMenu*>())
                if (menu->actions().contains(action))
                    return menu->menuAction();
            return nullptr;
        };
        for (QAction* menu = above(item); menu != nullptr; menu = above(menu))
            if (!test(menu))
                return false;
        return true;
    }
    void Press(QObject* control)
    {
        if (auto* action = qobject_cast<QAction*>(control)) {
            action->trigger();
            return;
        }
        auto* button = static_cast<QToolButton*>(control);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // ---- What a person sees ----

    TSnapshot Look() const
    {
        TSnapshot s;
        auto flag = [](bool on) { return on ? std::string("1") : std::string("0"); };
        for (QAction* action : Form->findChildren<QAction*>()) {
            if (action->objectName().isEmpty())
                continue;
            const std::string n = "item " + action->objectName().toStdString();
            s[n + " checked"] = flag(action->isChecked());
            s[n + " enabled"] = flag(action->isEnabled());
            s[n + " shown"] = flag(action->isVisible());
            s[n + " text"] = action->text().toStdString();
        }
        for (QWidget* widget : Form->findChildren<QWidget*>()) {
            const QString name = widget->objectName();
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || widget->window() != Form.get())
                continue;
            const std::string n = "control " + name.toStdString();
            s[n + " shown"] = flag(widget->isVisibleTo(Form.get()));
            s[n + " enabled"] = flag(widget->isEnabled());
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                s[n + " checked"] = flag(button->isChecked());
                s[n + " text"] = (button->text() + QLatin1Char('|') + button->toolTip()).toStdString();
                s[n + " icon"] = std::to_string(button->icon().cacheKey());
            } else if (auto* label = qobject_cast<QLabel*>(widget)) {
                s[n + " text"] = label->text().toStdString();
            } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                s[n + " item"] = std::to_string(combo->currentIndex()) + "/" + std::to_string(combo->count());
            } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                s[n + " text"] = edit->text().toStdString();
            } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
                s[n + " page"] = std::to_string(tabs->currentIndex());
            } else if (auto* progress = qobject_cast<QProgressBar*>(widget)) {
                s[n + " value"] = std::to_string(progress->value());
            }
        }
        for (QAbstractSlider* bar : Form->findChildren<QAbstractSlider*>())
            s["scroll " + std::to_string(reinterpret_cast<uintptr_t>(bar))] = std::to_string(bar->value());
        s["title"] = Form->windowTitle().toStdString();
        s["window"] = flag(Form->isVisible());
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != Form.get() && window->isVisible() && !window->objectName().startsWith(QLatin1String("qt")))
                s["window " + window->objectName().toStdString()] =
                    window->windowTitle().toStdString();
        if (const THelpForm* help = THelpForm::Instance())
            s["help topic"] = help->Topic();
        s["messages"] = std::to_string(Prompts.Messages().size());
        s["file questions"] = std::to_string(Prompts.FileQuestions().size());
        s["dialogs"] = std::to_string(ModalsSeen);
        if (const TProject* project = Form->GetProject()) {
            s["project"] = std::to_string(reinterpret_cast<uintptr_t>(project));
            s["objects"] = std::to_string(MapObjectList().Items().size());
            s["selected"] = std::to_string(project->GetSelectionCount());
            s["tool"] = std::to_string(project->MapTool);
            s["modified"] = flag(project->IsModified());
            s["zoom"] = std::to_string(project->Zoom);
            s["cursor"] = std::to_string(Form->MapCursor());
            const QImage& map = project->MapBitmap;
            s["map"] = std::to_string(qHashBits(map.constBits(), static_cast<size_t>(map.sizeInBytes())));
        }
        return s;
    }
    // The first difference between two looks, leaving out the clocks of a run, which change by themselves,
    // and the pressed control's own check mark (a mark a control sets on itself shows nothing it did).
    static std::string Difference(const TSnapshot& before, const TSnapshot& after, const std::string& own)
    {
        static const std::set<std::string> clocks = {"control TimeLabel text", "control EstimatedTimeLabel text",
                                                     "control ClockLabel text"};
        std::set<std::string> keys;
        for (const auto& [key, value] : before)
            keys.insert(key);
        for (const auto& [key, value] : after)
            keys.insert(key);
        for (const std::string& key : keys) {
            if (clocks.count(key) != 0 || key == "item " + own + " checked" || key == "control " + own + " checked")
                continue;
            const auto b = before.find(key);
            const auto a = after.find(key);
            const std::string was = b != before.end() ? b->second : "(none)";
            const std::string is = a != after.end() ? a->second : "(none)";
            if (was != is)
                return key + ": " + was.substr(0, 60) + " -> " + is.substr(0, 60);
        }
        return {};
    }

    // Presses the control when a person could, and notes what it did.
    void Walk(QObject* control, const std::string& state)
    {
        const std::string name = NameOf(control);
        TFinding& finding = Findings[name];
        if (!Shown(control))
            return;
        finding.Shown = true;
        if (!Enabled(control))
            return;
        finding.Enabled = true;
        if (std::find(finding.States.begin(), finding.States.end(), state) == finding.States.end())
            finding.States.push_back(state);
        if (auto* button = qobject_cast<QToolButton*>(control); button != nullptr && TabOf(button) >= 0)
            Form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentIndex(TabOf(button));
        QTest::qWait(1);
        const TSnapshot before = Look();
        Press(control);
        // What the press posted to the project is handled, as the program's own pump does at once.
        Pump.ProcessMessages();
        QTest::qWait(1);
        Pump.ProcessMessages();
        const std::string what = Difference(before, Look(), name);
        if (!what.empty() && !finding.Observable) {
            finding.Observable = true;
            finding.What = state + ": " + what;
        }
    }

    // Walks the controls in a state that `make` sets up again whenever a control has left it.
    void WalkState(const std::string& state, const std::function<void()>& make)
    {
        Begin();
        make();
        Baseline base = TakeBaseline();
        for (const std::string& name : ControlNames()) {
            // Controls are found again by name: a state made anew has controls of its own.
            QObject* control = ControlNamed(name);
            if (control == nullptr)
                continue;
            const std::string key = StateKey();
            Walk(control, state);
            if (StateKey() != key) {
                Begin();
                make();
                base = TakeBaseline();
            } else {
                Restore(base);
            }
        }
    }

    // The active tool and the selection a state starts with: each control is pressed from them, so that
    // the editing commands find their selection and the tool buttons a tool to change.
    struct Baseline
    {
        uint8_t Tool = 0;
        std::vector<TMapObject*> Selection;
    };
    Baseline TakeBaseline() const
    {
        Baseline base;
        base.Tool = Form->GetProject()->MapTool;
        for (TMapObject* object : MapObjectList().Items())
            if (object->Selected)
                base.Selection.push_back(object);
        return base;
    }
    void Restore(const Baseline& base)
    {
        Baseline now = TakeBaseline();
        if (now.Selection != base.Selection) {
            Trigger("SelNoneMI");
            for (TMapObject* object : base.Selection)
                object->SetSelected(true);
        }
        if (now.Tool != base.Tool)
            Form->SelectMapTool(base.Tool);
        Pump.ProcessMessages();
    }

    // Walks the controls while a run is paused after its first step; a control that ends the pause ends
    // the run, and the next control gets a new run, paused again. The pause is made with the Pause button
    // and item in turn, and a run that has finished is rewound with the Rewind button and item in turn:
    // they are walked there, in the running and in the finished run.
    void WalkPausedRun()
    {
        const std::vector<std::string> names = ControlNames();
        std::size_t next = 0;
        int runs = 0;
        while (next < names.size() && runs < 100) {
            const bool odd = runs++ % 2 != 0;
            // A control that closed the window or replaced the project leaves a state to make anew.
            if (runs == 1 || !Form->isVisible() || Form->GetProject() != RunProject ||
                !Button("RunSpeedButton")->isEnabled() || Form->GetProject()->Clock->StepCount != 0)
                Begin();
            RunProject = Form->GetProject();
            bool paused = false;
            Sources.Steps = 3;
            Sources.BetweenSteps = [&](int steps) {
                if (steps != 1 || Session().Project.SimulationPaused || Pump.PendingActions() != 0 || paused)
                    return;
                Pump.Script([&] {
                    paused = true;
                    while (next < names.size()) {
                        QObject* control = ControlNamed(names[next++]);
                        if (control == nullptr)
                            continue;
                        const std::string key = StateKey();
                        Walk(control, "paused run");
                        if (StateKey() != key)
                            break;
                    }
                    if (Session().Project.SimulationPaused && Form->isVisible())
                        Click("StopSpeedButton");
                });
                Walk(ControlNamed(odd ? "PauseMenuItem" : "PauseSpeedButton"), "running run");
            };
            Click("RunSpeedButton");
            Sources.BetweenSteps = nullptr;
            ASSERT_TRUE(paused) << "the run was never paused";
            if (Form->isVisible() && Button("RewindSpeedButton")->isEnabled())
                Walk(ControlNamed(odd ? "RewindMenuItem" : "RewindSpeedButton"), "finished run");
        }
    }

    RegistryDialogService Dialogs;
    TTestSources Sources;
    DataSourcesScope SourcesScope{Sources};
    QTimer ModalWatch;
    int ModalsSeen = 0;
    bool QuitOnClose = true;
    const TProject* RunProject = nullptr;
    std::map<std::string, TFinding> Findings;
};

TEST_F(TMainFormControlWalkTest, EveryMenuItemAndToolButtonIsEnabledSomewhereAndDoesWhatASeeingUserNotices)
{
    // The query tool is the active one, so that the pointer has something to change.
    WalkState("new project", [this] { Click("QuerySB"); });
    WalkState("objects of every kind", [this] { PlaceEveryKind(); });
    WalkPausedRun();

    const bool report = std::getenv("VORTISAN_WALK_REPORT") != nullptr;
    for (const auto& [name, finding] : Findings) {
        const char* hidden = FindReason(HiddenControls, name);
        const char* inert = FindReason(InertControls, name);
        if (report) {
            std::string states;
            for (const std::string& state : finding.States)
                states += (states.empty() ? "" : ", ") + state;
            std::cout << name << ": "
                      << (hidden != nullptr ? std::string("hidden (") + hidden + ")"
                          : inert != nullptr ? std::string("inert (") + inert + ")"
                          : !finding.Shown   ? std::string("NEVER SHOWN")
                          : !finding.Enabled ? std::string("NEVER ENABLED")
                          : !finding.Observable ? "DOES NOTHING SEEN (enabled in " + states + ")"
                                                : "enabled in " + states + "; " + finding.What)
                      << "\n";
        }
        if (hidden != nullptr) {
            EXPECT_FALSE(finding.Shown) << name << " is listed as hidden (" << hidden << ") but was shown";
            continue;
        }
        if (inert != nullptr) {
            EXPECT_FALSE(finding.Observable) << name << " is listed as doing nothing (" << inert
                                             << ") but did: " << finding.What;
            continue;
        }
        EXPECT_TRUE(finding.Shown) << name << " is never shown";
        EXPECT_TRUE(finding.Enabled) << name << " is shown but never enabled";
        EXPECT_TRUE(!finding.Enabled || finding.Observable) << name << " does nothing a person sees";
    }
    // The lists name only controls the window has.
    for (const TExemption& each : HiddenControls)
        EXPECT_EQ(Findings.count(each.Name), 1u) << each.Name;
    for (const TExemption& each : InertControls)
        EXPECT_EQ(Findings.count(each.Name), 1u) << each.Name;
}

} // namespace
