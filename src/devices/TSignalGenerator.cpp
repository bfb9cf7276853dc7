/*
 * Serves as a data source that produces the points of an equation in x: at each clock step it
 * works out x from the step index, evaluates the equation with muParser and sends the step index,
 * x and the result through three output channels. StepIndex and Finished carry the progress of a
 * run: run events reset them, pass 2 reads them and pass 37 moves them on. The parser reads x
 * through a pointer to the member X, so code that binds it to another variable must call
 * RestoreParser before returning. The session's lists of generators hold raw pointers, which the
 * constructors, SetEnabled and the destructor keep current.
 */
#include "devices/TSignalGenerator.h"

#include "devices/DeviceSymbols.h"
#include "devices/OutputDataFormat.h"
#include "devices/TDataLineReader.h"
#include "devices/TDeviceLists.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "platform/TPopupMenu.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const std::string GeneratorTypeName = "Signal Generator";
constexpr double PiValue = 3.141592653589793;
constexpr double EValue = 2.718281828459045;

// The map symbol and the list icon: a box with a sine trace.
const QImage& GeneratorSymbol()
{
    // Drawn on the first call and kept, so the returned reference stays valid for later callers.
    static const QImage symbol = DrawTraceBox(40, 32, true, QColor(0, 0, 255));
    return symbol;
}

const QImage& GeneratorIcon()
{
    static const QImage icon = DrawTraceBox(16, 16, true, QColor(0, 0, 255));
    return icon;
}

// Adds the generator only if it is not in the list yet, so a repeated call leaves a single entry.
void JoinList(std::vector<TSignalGenerator*>& list, TSignalGenerator* generator)
{
    if (std::find(list.begin(), list.end(), generator) == list.end())
        list.push_back(generator);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TSignalGenerator::SetIdentity()
{
    // Both constructors call this before anything else of their own. InputDevice = 1 is the value
    // HasChannels tests to keep generators from being offered to each other. The hot spot is the
    // middle of the symbol: 40 by 32 gives 20, 16.
    Kind = KindCode(TKind::SignalGenerator);
    ClockedKind = ClockedKindCode::DataSource;
    InputDevice = 1;
    BaseName = GeneratorTypeName;
    Layer = LayerCode;
    const QImage& symbol = GeneratorSymbol();
    Width = symbol.width();
    Height = symbol.height();
    HotSpot = TPoint{Width / 2, Height / 2};
}

void TSignalGenerator::SetUpParser()
{
    // Binds x to the address of this object's X, so assigning X is all that a later Eval needs,
    // and the parser must not outlive the object. A refused equation is recorded rather than
    // thrown, so a project holding one can still be loaded.
    Parser = std::make_unique<mu::Parser>();
    try {
        Parser->DefineConst("Pi", PiValue);
        Parser->DefineConst("e", EValue);
        Parser->DefineVar("x", &X);
        Parser->SetExpr(Equation);
    } catch (const mu::Parser::exception_type& error) {
        RecordError(error);
    }
}

void TSignalGenerator::Join()
{
    JoinList(SessionDeviceLists().Generators, this);
    if (Enabled)
        JoinList(SessionDeviceLists().EnabledGenerators, this);
}

TSignalGenerator::TSignalGenerator(TProject* project, TPoint position) : TDataDevice(project, position)
{
    SetIdentity();
    Name = UniqueObjectName(GeneratorTypeName);
    SetUpParser();
    Join();
    AddToProject(true);
}

TSignalGenerator::TSignalGenerator(TProject* project, TProjectStream& stream) : TDataDevice(project, stream)
{
    SetIdentity();
    // Selects this class's block of field keys. Keys 0 to 13 must stay paired with those in Write,
    // in number and type, or stored projects are misread.
    stream.SetClassID(TSignalGenerator::ClassID);
    stream.ReadByte(0, Style);
    stream.ReadInt32(1, PointCount);
    stream.ReadInt32(2, RepetitionCount);
    stream.ReadDouble(3, X);
    stream.ReadDouble(4, Start);
    stream.ReadDouble(5, End);
    stream.ReadDouble(6, Increment);
    stream.ReadBool(7, ShowLine);
    stream.ReadBool(8, ShowMarkers);
    stream.ReadBool(9, ShowLabels);
    stream.ReadBool(10, EntireDomain);
    stream.ReadString(11, ConnectedChannelText);
    stream.ReadString(12, ValueText);
    stream.ReadString(13, Equation);
    // A stored count of 0 would divide the step index by zero at every step.
    PointCount = std::max(PointCount, 1);
    RepetitionCount = std::max(RepetitionCount, 1);
    // A style outside 0 to 2 becomes 0, the placement UpdateScreenPosition uses by default.
    if (Style > 2)
        Style = 0;
    // The channels are found by position below, so a bus with fewer than three is emptied and
    // defined afresh; adding only the lacking ones could put them in the wrong places.
    if (DataBus->Count() < 3) {
        DataBus->Clear();
        DefineChannels();
    }
    StepChannel = DataBus->GetChannel(0);
    XChannel = DataBus->GetChannel(1);
    OutputChannel = DataBus->GetChannel(2);
    // Comes after the fields are read, because it hands the loaded Equation to the parser; Join
    // likewise needs the loaded Enabled.
    SetUpParser();
    Join();
    AddLoadedToProject();
}

TSignalGenerator::~TSignalGenerator()
{
    // Erases from both lists whatever Enabled says, so neither keeps a pointer to a destroyed
    // generator.
    std::erase(SessionDeviceLists().Generators, this);
    std::erase(SessionDeviceLists().EnabledGenerators, this);
}

void TSignalGenerator::Write(TProjectStream& stream) const
{
    // The base class writes its own fields first; the class ID is then set so that the keys below
    // count within this class's block.
    TDataDevice::Write(stream);
    stream.SetClassID(TSignalGenerator::ClassID);
    stream.WriteByte(0, Style);
    stream.WriteInt32(1, PointCount);
    stream.WriteInt32(2, RepetitionCount);
    stream.WriteDouble(3, X);
    stream.WriteDouble(4, Start);
    stream.WriteDouble(5, End);
    stream.WriteDouble(6, Increment);
    stream.WriteBool(7, ShowLine);
    stream.WriteBool(8, ShowMarkers);
    stream.WriteBool(9, ShowLabels);
    stream.WriteBool(10, EntireDomain);
    stream.WriteString(11, ConnectedChannelText);
    stream.WriteString(12, ValueText);
    stream.WriteString(13, Equation);
}

// ---- Settings ---------------------------------------------------------------------------------------

namespace {

// Assigns only a differing value and tells whether it did, so that setters report a change just
// when there is one.
template <class T> bool Store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void TSignalGenerator::SetShowLine(bool on)
{
    if (Store(ShowLine, on))
        MarkChanged(SettingsChanged, true);
}

void TSignalGenerator::SetShowMarkers(bool on)
{
    if (Store(ShowMarkers, on))
        MarkChanged(SettingsChanged, true);
}

void TSignalGenerator::SetShowLabels(bool on)
{
    if (Store(ShowLabels, on))
        MarkChanged(SettingsChanged, true);
}

void TSignalGenerator::SetEntireDomain(bool on)
{
    if (Store(EntireDomain, on))
        MarkChanged(SettingsChanged, true);
}

void TSignalGenerator::SetPointCount(int32_t count)
{
    // The count is clamped before the comparison: 0 or -5 is taken as 1, and is no change if the
    // count is already 1.
    if (!Store(PointCount, std::max(count, 1)))
        return;
    // A larger count may leave points still to send, so a generator that had finished takes part
    // again. StepIndex is left as it is.
    Finished = false;
    MarkChanged(SettingsChanged, true);
}

void TSignalGenerator::SetRepetitionCount(int32_t count)
{
    if (!Store(RepetitionCount, std::max(count, 1)))
        return;
    Finished = false;
    MarkChanged(SettingsChanged, true);
}

namespace {

bool StoreDomainValue(double& field, double value)
{
    // Differences up to 1e-20 count as equal. The negated comparison also turns away NaN, for
    // which every comparison is false, so NaN never replaces a stored value.
    if (!(std::fabs(field - value) > 1e-20))
        return false;
    field = value;
    return true;
}

} // namespace

void TSignalGenerator::SetStart(double value)
{
    if (StoreDomainValue(Start, value))
        MarkChanged(DomainChanged, true);
}

void TSignalGenerator::SetEnd(double value)
{
    if (StoreDomainValue(End, value))
        MarkChanged(DomainChanged, true);
}

void TSignalGenerator::SetIncrement(double value)
{
    if (StoreDomainValue(Increment, value))
        MarkChanged(DomainChanged, true);
}

void TSignalGenerator::SetEquation(const std::string& text)
{
    // Trimmed before the comparison, so that blanks around the text alone do not count as a
    // change.
    const std::string trimmed = TrimDataText(text);
    if (trimmed == Equation)
        return;
    // The text is kept even when the parser refuses it; the reason is then found in the error
    // fields.
    Equation = trimmed;
    try {
        if (!Equation.empty())
            Parser->SetExpr(Equation);
        Parser->DefineVar("x", &X);
    } catch (const mu::Parser::exception_type& error) {
        RecordError(error);
    }
    MarkChanged(DomainChanged, true);
}

void TSignalGenerator::SetEnabled(bool enabled)
{
    // Compared before the base class is called, while Enabled still holds the old state, so the
    // list changes only on a real switch.
    if (enabled != Enabled) {
        if (enabled)
            JoinList(SessionDeviceLists().EnabledGenerators, this);
        else
            std::erase(SessionDeviceLists().EnabledGenerators, this);
    }
    TDataDevice::SetEnabled(enabled);
}

// ---- Evaluation -------------------------------------------------------------------------------------

void TSignalGenerator::RecordError(const mu::Parser::exception_type& error)
{
    // One error is kept at a time: each failure overwrites the last, and a success does not clear
    // it. Callers must go by a method's result, not by whether a message is present.
    ErrorMessage = error.GetMsg();
    ErrorPosition = static_cast<int32_t>(error.GetPos());
    ParserErrorCode = static_cast<uint8_t>(error.GetCode());
}

double TSignalGenerator::Evaluate()
{
    try {
        return Parser->Eval();
    } catch (const mu::Parser::exception_type& error) {
        RecordError(error);
        // A failed evaluation yields MissingNumber instead of an exception, so a run or a plot
        // goes on past a point that cannot be worked out.
        return MissingNumber;
    }
}

void TSignalGenerator::RestoreParser()
{
    try {
        // x is bound to the member first: should SetExpr throw, the parser is already free of the
        // caller's local variable, which is about to go out of scope. An empty equation is passed
        // as a single blank.
        Parser->DefineVar("x", &X);
        Parser->SetExpr(Equation.empty() ? std::string(" ") : Equation);
    } catch (const mu::Parser::exception_type& error) {
        RecordError(error);
    }
}

bool TSignalGenerator::DomainValid(double start, double increment, double end)
{
    // Bounds the number of intervals before any loop starts: from 0 to 10 by 0.1 is about 100. The
    // increment is tested first, so there is no division by zero, and a NaN in any of the three
    // makes a comparison false and the domain invalid.
    return increment > 0.0 && std::fabs(start - end) / increment < static_cast<double>(MaxCheckPoints);
}

// Tries a candidate equation over its domain with the generator's own parser, leaving Equation and
// X untouched. It evaluates point by point and stops at the first exception. muParser reports most
// syntax errors only at Eval, so setting the expression would not be enough as a check.
bool TSignalGenerator::CheckSignalEquation(const std::string& text, double start, double increment, double end)
{
    if (!DomainValid(start, increment, end))
        return false;
    // A local x stands in for the member, so that checking does not disturb the value the X
    // channel shows.
    double x = start;
    bool ok = true;
    try {
        Parser->SetExpr(text);
        Parser->DefineVar("x", &x);
        // x from an integer count: adding the increment would stall where x + increment == x.
        for (int64_t i = 0; ok && i < MaxCheckPoints; ++i) {
            x = start + static_cast<double>(i) * increment;
            // Written as a negation so that a NaN ends the loop too.
            if (!(x <= end))
                break;
            Parser->Eval();
        }
    } catch (const mu::Parser::exception_type& error) {
        RecordError(error);
        ok = false;
    } catch (const std::exception&) {
        // Other exceptions also fail the check, but leave the recorded parser error as it was.
        ok = false;
    }
    // Needed on both outcomes: the parser still points at the local x and holds the candidate
    // text.
    RestoreParser();
    return ok;
}

std::vector<std::pair<double, double>> TSignalGenerator::PlotSignalEquation(const std::string& text,
                                                                            bool entireDomain, int32_t repetitions,
                                                                            double increment, double end, double start)
{
    std::vector<std::pair<double, double>> points;
    // No points for an increment of zero, below zero or NaN, with which x would never pass the
    // end.
    if (!(increment > 0.0))
        return points;
    double x = start;
    try {
        Parser->DefineVar("x", &x);
        Parser->SetExpr(text);
    } catch (const mu::Parser::exception_type& error) {
        RecordError(error);
    }
    // The repetitions shown side by side, each shifted by the domain's width; the points are bounded in
    // all, not per repetition, so that a huge repetition count still returns at once.
    const int32_t cycles = entireDomain ? std::max(repetitions, 1) : 1;
    for (int32_t c = 0; c < cycles && static_cast<int64_t>(points.size()) < MaxPlotPoints; ++c) {
        for (int64_t i = 0; static_cast<int64_t>(points.size()) < MaxPlotPoints; ++i) {
            x = start + static_cast<double>(i) * increment;
            if (!(x <= end))
                break;
            const double y = Evaluate();
            // Both ends of the domain are included. With start 0, end 2, increment 1 and two
            // repetitions, the first gives x = 0, 1, 2 and the second, shifted by 2, gives 2, 3,
            // 4: six points, with x = 2 appearing twice.
            points.emplace_back(c * (end - start) + x, y);
        }
        // With the start beyond the end no repetition adds a point, so the limit on points would
        // never stop the outer loop; this leaves it after the first round.
        if (!(start <= end))
            break;
    }
    RestoreParser();
    return points;
}

// ---- The run ----------------------------------------------------------------------------------------

void TSignalGenerator::AdvanceStep()
{
    // With 5 points and 2 repetitions the indexes run from 0 to 9; the advance from 9 reaches 10,
    // returns to 0 and finishes. The product is taken in 64 bits, since two large counts would
    // overflow 32. The test is >= because a count may be lowered during a run: at index 7 with
    // only 5 points left in all, the next advance still ends it.
    ++StepIndex;
    if (static_cast<int64_t>(StepIndex) >= static_cast<int64_t>(PointCount) * RepetitionCount) {
        StepIndex = 0;
        Finished = true;
    }
}

void TSignalGenerator::OnClockEvent(float time, uint8_t pass)
{
    TDataDevice::OnClockEvent(time, pass);
    // Stands before the test of Enabled and Finished, so the information panel is refreshed for an
    // idle generator as well.
    if (pass == 3) {
        ShellView& view = CurrentShellView();
        if (view.InfoPanelVisible() && view.InfoPanelObject() == this)
            view.UpdateInfo();
    }
    if (!Enabled || Finished)
        return;
    if (pass == 2) {
        StepText = std::to_string(StepIndex);
        // The remainder restarts x with each repetition: with 4 points, increment 0.5 and start 1,
        // index 6 gives 6 % 4 = 2 and x = 2. X must be set before Evaluate, which reads it through
        // the parser's pointer.
        X = static_cast<double>(StepIndex % std::max(PointCount, 1)) * Increment + Start;
        ValueText = GeneralNumberText(Evaluate());
        // StepText, X and ValueText are all set by now, so a listener that asks for a channel's
        // text during the broadcast gets this step's values.
        BroadcastDataSourceEvent(this, DataSourceEvent::LineRead, StepIndex);
        // On a damaged bus a channel pointer can be null, hence the test.
        for (TDataChannel* channel : {StepChannel, XChannel, OutputChannel})
            if (channel != nullptr)
                SendChannelValue(channel, this);
    } else if (pass == 37) {
        // The index moves on only here, so from pass 2 until this pass it still names the point
        // that was sent.
        AdvanceStep();
    }
}

void TSignalGenerator::OnRunEvent(int event, int argument)
{
    TDataDevice::OnRunEvent(event, argument);
    // A disabled generator keeps its progress and leaves the step display alone; only the base
    // class sees the event.
    if (!Enabled)
        return;
    ShellView& view = CurrentShellView();
    switch (event) {
    case RunEvent::Initialised:
        view.SetRunPanelVisible(TRunPanel::StepDisplay, true);
        Finished = false;
        StepIndex = 0;
        break;
    case RunEvent::Stopped:
        // Finished stays set after a stop, so no values are sent on further clock events until the
        // run is initialised, completed or rewound, or a count is changed.
        Finished = true;
        StepIndex = 0;
        view.SetRunPanelVisible(TRunPanel::StepDisplay, false);
        break;
    case RunEvent::Completed:
    case RunEvent::Rewound:
        Finished = false;
        // Unlike a stop, completing or rewinding leaves the generator ready to begin again at its
        // first point.
        StepIndex = 0;
        view.SetRunPanelVisible(TRunPanel::StepDisplay, false);
        break;
    case RunEvent::StepCancelled:
        // The cancelled step's point is skipped while the run still has data.
        if (Project != nullptr && Project->Clock != nullptr && !Project->Clock->NoMoreSteps)
            AdvanceStep();
        break;
    default: break;
    }
}

bool TSignalGenerator::SignalGeneratorPresent()
{
    return !SessionDeviceLists().EnabledGenerators.empty();
}

bool TSignalGenerator::AnyGeneratorRunning()
{
    // Only enabled generators are asked; with none enabled the answer is false.
    const auto& list = SessionDeviceLists().EnabledGenerators;
    return std::any_of(list.begin(), list.end(), [](const TSignalGenerator* g) { return !g->Finished; });
}

const std::vector<TSignalGenerator*>& TSignalGenerator::Generators()
{
    return SessionDeviceLists().Generators;
}

// ---- Channels ---------------------------------------------------------------------------------------

void TSignalGenerator::DefineChannels()
{
    // The order fixes the positions 0, 1 and 2 by which the loading constructor and ResolveLinks
    // find the channels again.
    StepChannel = DataBus->AddChannel(ChannelMode::Output, "Step Index", true);
    XChannel = DataBus->AddChannel(ChannelMode::Output, "Step X Value", true);
    OutputChannel = DataBus->AddChannel(ChannelMode::Output, OutputLabel, true);
}

void TSignalGenerator::ResolveLinks()
{
    TDataDevice::ResolveLinks();
    // The pointers are fetched again by position once links are resolved. A bus without the third
    // channel marks the whole load as failed.
    StepChannel = DataBus->GetChannel(0);
    XChannel = DataBus->GetChannel(1);
    OutputChannel = DataBus->GetChannel(2);
    if (OutputChannel == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

std::string TSignalGenerator::GetChannelText(TDataChannel* channel, TMapObject*)
{
    // The null test matters because a channel pointer of the generator may itself be null and
    // would then match a null argument.
    if (channel != nullptr && channel == StepChannel)
        return StepText;
    if (channel != nullptr && channel == XChannel)
        return GeneralNumberText(X);
    if (channel != nullptr && channel == OutputChannel)
        return ValueText;
    return MissingValueText;
}

std::string TSignalGenerator::GetChannelTextDefault(TDataChannel* channel)
{
    return GetChannelText(channel, nullptr);
}

void TSignalGenerator::Repaint()
{
    // Posts a request instead of painting at once, and only while the project passes on changes.
    if (Project != nullptr && Project->NotifyChanges)
        Project->PostMessage(WM_USER_REPAINT);
}

void TSignalGenerator::OnChannelConnected(TDataChannel* channel)
{
    TDataDevice::OnChannelConnected(channel);
    if (channel == nullptr || channel->GetOutputCount() == 0)
        return;
    // Only the first cable's receiver is described, as its owner's name, a colon and its label.
    // The text is saved with the project and shown in the summary.
    const TDataChannel* target = channel->GetOutputTarget(0);
    if (target != nullptr && target->GetOwner() != nullptr)
        ConnectedChannelText = target->GetOwner()->GetDisplayName() + ": " + target->Label;
}

void TSignalGenerator::OnChannelDisconnected(TDataChannel* channel)
{
    TDataDevice::OnChannelDisconnected(channel);
    if (channel == OutputChannel)
        ConnectedChannelText = NotConnectedText;
    Repaint();
}

void TSignalGenerator::OnChannelUpdated(TDataChannel* channel)
{
    TDataDevice::OnChannelUpdated(channel);
    Repaint();
}

bool TSignalGenerator::HasChannels(TMapObject* other) const
{
    // Refuses the generator itself and any object whose InputDevice is 1, as SetIdentity sets it
    // here, so one source cannot feed another.
    return other != nullptr && other != this && other->InputDevice != 1;
}

// ---- Presentation -----------------------------------------------------------------------------------

void TSignalGenerator::UpdateScreenPosition()
{
    const TRect rect = GetRect();
    const int w = rect.Width();
    const int h = rect.Height();
    // For a rectangle at left 100, top 50, 40 wide and 32 high, style 1 gives 120, 76, inside the
    // lower edge; style 2 gives 120, 84, just below it; style 0 gives 111, 71.
    switch (Style) {
    case 1: ScreenPosition = TPoint{rect.left + w / 2, rect.top + h - 6}; break;
    case 2: ScreenPosition = TPoint{rect.left + w / 2, rect.top + h + 2}; break;
    default: ScreenPosition = TPoint{rect.left + w / 2 - 9, rect.top + h - 11}; break;
    }
}

void TSignalGenerator::Draw(QPainter* painter)
{
    DrawDeviceSymbol(painter, GetRect(), GeneratorSymbol(), !Enabled);
}

void TSignalGenerator::DrawIcon(QPainter* painter, const TRect& rect)
{
    DrawDeviceIcon(painter, rect, Project != nullptr ? Project->MapColor : QColor(255, 255, 208),
                   GeneratorIcon(), TPoint{0, 3});
}

void TSignalGenerator::EditProperties(void*, bool flag)
{
    ShowPropertiesDialog(flag);
}

void TSignalGenerator::BuildPopupMenu()
{
    TDataDevice::BuildPopupMenu();
    // The caption follows the cables of the output channel alone; those of the step index and x
    // channels do not count.
    const bool connected = OutputChannel != nullptr && OutputChannel->GetOutputCount() > 0;
    AddPopupMenuItem(connected ? "&Disconnect" : "&Connect ...", true);
}

void TSignalGenerator::OnPopupCommand(const TPopupMenuItem& item)
{
    TDataDevice::OnPopupCommand(item);
    // "onnect" is the part common to both captions, whatever the case of the letter before it.
    // Which action follows depends on the cables present now, not on the caption.
    if (item.Caption.find("onnect") == std::string::npos || OutputChannel == nullptr)
        return;
    if (OutputChannel->GetOutputCount() == 0)
        ShowPropertiesDialog(true);
    else
        OutputChannel->DisconnectOutputs();
}

std::string TSignalGenerator::GetListName() const
{
    const int cables = OutputChannel != nullptr ? OutputChannel->GetOutputCount() : 0;
    if (cables == 0)
        return Name + " [output signal not connected]";
    if (cables > 1)
        return Name + " [multiple output signal connections]";
    // Exactly one cable is left here, so OutputChannel is not null and target 0 is the only
    // receiver. A generator named Sine that feeds Inflow of Tank is listed as "Sine: Tank
    // (Inflow)".
    const TDataChannel* target = OutputChannel->GetOutputTarget(0);
    if (target == nullptr || target->GetOwner() == nullptr)
        return Name;
    return Name + ": " + target->GetOwner()->GetDisplayName() + " (" + target->Label + ")";
}

void TSignalGenerator::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name, HeadingLineTag);
    // Step and value are the texts of the last step performed, or, before one, whatever was loaded
    // or set initially.
    list.Add(BlankText + "Signal: y = " + Equation + " (Step = " + StepText + "; Value = " + ValueText + ")",
             PlainLineTag);
    list.Add(BlankText + "Connected channel: " + ConnectedChannelText, PlainLineTag);
    if (!Enabled)
        list.Add(BlankText + NotEnabledText, NotEnabledLineTag);
}
