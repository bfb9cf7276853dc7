/*
 * Turns the state of a TLSAlgebraEngine into a written summary, tracer by tracer, and shows it in
 * a modal, read-only dialog. ShowLSAEDataForm accepts a map object, creates the dialog on the
 * stack and runs it. The first show event places the window and then calls WriteReport, which
 * takes the title from AlgebraSummaryCaption and the body from AlgebraSummaryLines. Both are free
 * functions that need only the engine, not a window. The window's last position is kept at file
 * level, so it outlives each dialog.
 */
#include "results/TLSAEDataForm.h"

#include "controls/WindowHelp.h"
#include "controls/WindowPlacement.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"
#include "project/TTracerSpecies.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Where the last summary window closed; (-100, -100) before the first.
QPoint LastPosition{-100, -100};

std::string Plural(bool plural) { return plural ? "s" : ""; }

std::string ModeText(bool unknown) { return unknown ? "unknown" : "measured"; }

// "In total, there are two measured and one unknown CH4 sources", the verb agreeing with the first count.
std::string TotalLine(int measured, int unknown, const std::string& tracer, const std::string& rest)
{
    // Only the verb follows the measured count; the noun in rest is always plural. With 1 measured
    // and 2 unknown CH4 sources the line reads "In total, there is one measured and two unknown
    // CH4 sources on the map."
    return "       In total, there " + std::string(measured == 1 ? "is " : "are ") + CountText(measured) +
        " measured and " + CountText(unknown) + " unknown " + tracer + rest;
}

// A source the summary lists: an area source, a point source of no group, or a group once.
struct TListed
{
    std::string Name;
    bool Unknown = false;
};

// Collects what emits the tracer in a fixed order: area sources, then ungrouped points, then
// groups in the order their first emitting member appears. A group index below 1 means the point
// belongs to no group.
std::vector<TListed> SourcesOf(TLSAlgebraInputs& inputs, int tracer)
{
    std::vector<TListed> listed;
    for (const TLSAlgebraSource* s : inputs.GetAreaSources())
        if (s->EmitsTracer(tracer))
            listed.push_back({s->GetDisplayName(), s->IsRateUnknown()});
    const std::vector<TLSAlgebraSource*> points = inputs.GetPointSources();
    for (const TLSAlgebraSource* s : points)
        if (s->EmitsTracer(tracer) && s->GetGroupIndex() < 1)
            listed.push_back({s->GetDisplayName(), s->IsRateUnknown()});
    // A group is one source, listed by its own name; its members are not.
    std::vector<int> groups;
    // A second pass over the same points, so that groups come after all ungrouped points. If the
    // emitting points have group indexes 0, 2, 2 and 1, the first pass lists the first point and
    // this one adds group 2 and then group 1.
    for (const TLSAlgebraSource* s : points) {
        const int group = s->GetGroupIndex();
        if (group < 1 || !s->EmitsTracer(tracer) || std::find(groups.begin(), groups.end(), group) != groups.end())
            continue;
        groups.push_back(group);
        // The first member found to emit the tracer decides whether the whole group is shown as
        // unknown or measured; later members are skipped before their mode is read.
        listed.push_back({inputs.GetGroupDisplayName(group), s->IsRateUnknown()});
    }
    return listed;
}

} // namespace

std::string CountText(int count)
{
    static const char* const words[] = {"zero", "one", "two", "three", "four", "five",
                                        "six",  "seven", "eight", "nine", "ten"};
    // The range test has to come before the array is indexed. 10 gives "ten", while 11 and
    // negative counts are written in digits.
    return count >= 0 && count <= 10 ? words[count] : std::to_string(count);
}

// The system state belongs to one tracer, so the title names it only when the background measures
// exactly one. With none, several or no background at all, the plain caption is returned.
std::string AlgebraSummaryCaption(const TLSAlgebraEngine& engine)
{
    std::string caption = "Algebra Summary";
    TLSAlgebraBackground* background = engine.GetInputs().GetBackground();
    if (background == nullptr)
        return caption;
    int measured = 0;
    int first = -1;
    for (int t = 0; t < TracerCount; ++t)
        if (background->MeasuresTracer(t)) {
            ++measured;
            if (first < 0)
                first = t;
        }
    if (measured != 1)
        return caption;
    // Exactly one tracer was counted, so first has been set and is a valid index here. A new
    // enumerator without a case of its own would fall through to the plain caption below.
    switch (engine.GetSystemState(first)) {
    case LSSystemState::Overdetermined: return caption + " - System Overdetermined";
    case LSSystemState::Underdetermined: return caption + " - System Underdetermined";
    case LSSystemState::Unique: return caption + " - Unique Solution";
    case LSSystemState::Nonexistent: return caption + " - No Solution Possible";
    }
    return caption;
}

// Returns one string per line of text, with " " for a blank line. Without a background the result
// is empty, and a tracer the background does not measure is left out even if sources emit it.
std::vector<std::string> AlgebraSummaryLines(const TLSAlgebraEngine& engine)
{
    std::vector<std::string> lines;
    TLSAlgebraInputs& inputs = engine.GetInputs();
    TLSAlgebraBackground* background = inputs.GetBackground();
    if (background == nullptr)
        return lines;
    const std::vector<TLSAlgebraSensor*> sensors = inputs.GetSensors();
    const std::string indent = "       ";
    for (int t = 0; t < TracerCount; ++t) {
        if (!background->MeasuresTracer(t))
            continue;
        const std::string T = TracerNames()[static_cast<std::size_t>(t)];
        lines.push_back("Summary for " + T + ": ");
        lines.push_back(" ");

        // 1) The sources.
        const std::vector<TListed> sources = SourcesOf(inputs, t);
        const int n = static_cast<int>(sources.size());
        // Counted over the listed entries, not the individual points, so a group of several
        // unknown points adds one unknown. The number of missing sensors worked out further down
        // relies on this.
        const int unknownRates =
            static_cast<int>(std::count_if(sources.begin(), sources.end(), [](const TListed& s) { return s.Unknown; }));
        if (n == 0)
            lines.push_back("1) At present, there are no " + T + " sources placed on the map.");
        else if (n == 1)
            lines.push_back("1) There is one " + T + " source placed on the map:");
        else
            lines.push_back("1) There are " + CountText(n) + " " + T + " sources placed on the map:");
        if (n > 0) {
            lines.push_back(" ");
            for (const TListed& s : sources)
                lines.push_back(indent + s.Name + " (" + ModeText(s.Unknown) + " emission rate)");
            lines.push_back(" ");
            lines.push_back(TotalLine(n - unknownRates, unknownRates, T, " sources on the map."));
        }

        // 2) The sensors.
        lines.push_back(" ");
        std::vector<const TLSAlgebraSensor*> seeing;
        for (const TLSAlgebraSensor* s : sensors)
            if (s->MeasuresTracer(t))
                seeing.push_back(s);
        const int s = static_cast<int>(seeing.size());
        const int unknownSensors = static_cast<int>(
            std::count_if(seeing.begin(), seeing.end(), [](const TLSAlgebraSensor* x) { return x->IsUnknownMode(); }));
        // Sensors in unknown mode are listed but do not count as measurements. Only this remainder
        // is set against the unknowns below.
        const int measured = s - unknownSensors;
        if (s == 0)
            lines.push_back("2) There are no " + T + " concentration sensors present.");
        else if (s == 1)
            lines.push_back("2) There is one " + T + " concentration sensor present:");
        else
            lines.push_back("2) There are " + CountText(s) + " " + T + " concentration sensors present:");
        if (s > 0) {
            lines.push_back(" ");
            for (const TLSAlgebraSensor* x : seeing)
                lines.push_back(indent + x->GetDisplayName() + " (" + ModeText(x->IsUnknownMode()) + " concentration)");
            lines.push_back(" ");
            lines.push_back(TotalLine(measured, unknownSensors, T, " concentrations."));
        }

        // 3) The background.
        const bool backgroundUnknown = background->IsSpeciesUnknown(t);
        lines.push_back(" ");
        lines.push_back("3) The background " + T + " concentration is " +
                        (backgroundUnknown ? "unknown." : "measured."));
        lines.push_back(" ");

        // 4) and 5) What kind of system it is.
        const std::string sensitivity =
            "  The solution may be sensitive to the geometric arrangement of the source" + Plural(unknownRates > 1) +
            " and sensor" + Plural(measured > 1) + "." +
            "  The relative sensitivity can be assessed from the Sensitivity parameter calculated during the "
            "simulation.";
        const std::string closing = "5) An arbitrary number of unknown " + T + " concentrations and measured " + T +
                                    " sources can be added to the map.";
        // Why the last step refused the solution, in the words of the engine's panel and messages.
        const TLSAlgebraTracer& record = engine.Tracers[static_cast<std::size_t>(t)];
        // An empty reason makes the refusal text empty too, so it can be appended to the sentences
        // below without a further test.
        const std::string& reason = record.Refusal.Reason;
        const std::string refused = reason.empty() ? "" : "  The last step found no solution, because " + reason + ".";
        const bool dependent = record.Refusal.Kind == TLSAlgebraEngine::TRefusal::DependentUnknowns;
        // The reading the last step's fit left far off, in the words of the engine's panel and messages.
        const std::string misfit = record.Misfit.empty() ? "" : "  After the last step, " + record.MisfitText() + ".";
        switch (engine.GetSystemState(t)) {
        case LSSystemState::Nonexistent: {
            std::string line = "4) The existing system requires no solution.";
            if (measured > 0 && !backgroundUnknown)
                line += "  Note that the measured concentration" + Plural(measured > 1) +
                        " may not be compatible with the measured background.";
            lines.push_back(line);
            lines.push_back(" ");
            break;
        }
        case LSSystemState::Underdetermined: {
            lines.push_back("4) The system of equations is underdetermined and cannot be solved." + refused);
            lines.push_back(" ");
            // This case must leave the switch before the sensor count is worked out: with as many
            // measurements as unknowns, that count would be zero. The break ends only the switch,
            // so the blank line after it is still added.
            if (dependent) {
                // As many measurements as unknowns, but they fix only some combinations of the unknowns.
                lines.push_back("To complete the simulation, a measured " + T +
                                " concentration sensor must be moved or added to the map so that the sensors see "
                                "each unknown differently.");
                break;
            }
            // Unknowns less measurements, where an unknown background counts as one more unknown.
            // With 3 unknown rates, an unknown background and 2 measured sensors, k is 3 + 1 - 2 =
            // 2, giving "two more measured concentration sensors".
            const int k = unknownRates + (backgroundUnknown ? 1 : 0) - measured;
            const std::string missing = k == 1 ? "one more measured " + T + " concentration sensor"
                                               : CountText(k) + " more measured concentration sensors";
            lines.push_back("To complete the simulation, at least " + missing + " must be added to the map.");
            break;
        }
        case LSSystemState::Overdetermined:
            // The only state whose text includes the misfit, as the solution here is a
            // least-squares fit that need not match each reading.
            lines.push_back("4) The system of equations is overderdetermined because there are more measured " + T +
                            " concentrations than unknown emission rates." +
                            "  The solution will be the best least-squares fit as determined using SVD." + refused +
                            misfit + sensitivity);
            lines.push_back(" ");
            lines.push_back(closing);
            break;
        case LSSystemState::Unique:
            lines.push_back("4) The system of equations has a unique solution." + refused + sensitivity);
            lines.push_back(" ");
            lines.push_back(closing);
            break;
        }
        lines.push_back(" ");
    }
    return lines;
}

// Builds the widgets only; the report is written at the first show. The engine is kept as a plain
// pointer and read then, so it must still exist at that point. Qt's parent ownership deletes the
// child widgets.
TLSAEDataForm::TLSAEDataForm(QWidget* owner, TLSAlgebraEngine* engine) : QDialog(owner), Engine(engine)
{
    setObjectName(QStringLiteral("TLSAEDataForm"));
    setWindowTitle(QStringLiteral("Algebra Summary"));
    SetWindowHelp(this, "IDH_ALGEBRASUMMARY");
    // Added to the existing flags, since replacing them would drop the window type that makes this
    // a dialog.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(520, 440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    RichEdit = new QTextEdit(Panel1);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setReadOnly(true);
    // A scroll bar that is always there keeps the text width, and so the line wrapping,
    // independent of the report's length.
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    panelLayout->addWidget(RichEdit);
    layout->addWidget(Panel1);
}

void TLSAEDataForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Together with Placed, this test keeps the window where the user moved it and the
    // report from being written again.
    if (Placed || event->spontaneous())
        return;
    Placed = true;
    // At the last place when the user asked for it, else centred on the pointer inside the work area,
    // never closer than 100 pixels to the top.
    const TConfiguration* configuration = Session().Program.Configuration;
    PlaceDialogWindow(*this, LastPosition, configuration != nullptr && configuration->DialogsAtLastPosition);
    WriteReport();
}

// Reads the engine anew for both title and text, replacing the title set in the constructor.
void TLSAEDataForm::WriteReport()
{
    setWindowTitle(QString::fromStdString(AlgebraSummaryCaption(*Engine)));
    RichEdit->clear();
    QFont font = RichEdit->font();
    font.setPointSize(11);
    RichEdit->setFont(font);
    QString text;
    for (const std::string& line : AlgebraSummaryLines(*Engine))
        text += QString::fromStdString(line) + QLatin1Char('\n');
    // Set as plain text, so characters such as "<" or "&" in a source or sensor name appear as
    // they are and are not read as markup.
    RichEdit->setPlainText(text);
    RichEdit->moveCursor(QTextCursor::Start);
}

// QDialog passes accept, reject and the close button through done, so overriding it catches each
// of these ways out. The position is stored whether or not the configuration asks for it to be
// used.
void TLSAEDataForm::done(int result)
{
    LastPosition = pos();
    QDialog::done(result);
}

bool ShowLSAEDataForm(TMapObject& object, bool)
{
    // Casting a pointer gives null for an object of another type, where casting the reference
    // would throw. The caller then gets false and no window opens.
    auto* engine = dynamic_cast<TLSAlgebraEngine*>(&object);
    if (engine == nullptr)
        return false;
    TLSAEDataForm form(QApplication::activeWindow(), engine);
    // Blocks until the dialog is closed, so the engine reference stays in use for that whole time;
    // true means the dialog was shown, whatever its result code.
    form.exec();
    return true;
}
