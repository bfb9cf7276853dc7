/*
 * Shows the value of one connected channel on the map as a small box, a large box, a plain label
 * or a chart. A value arrives in WriteChannel, during a run after the read that OnClockEvent asks
 * for; UpdateDisplay then refreshes the texts, parses chart items and resizes or repaints the
 * symbol. Size and place are worked out in two steps: ComputeSize or ResizeToContent sets the
 * width, and UpdateScreenPosition derives the anchor, value box and editor area from it. Typing in
 * the box goes the other way, through OpenValueEditor to the owner of the source channel.
 */
#include "devices/TMultiMeter.h"

#include "devices/DeviceSymbols.h"
#include "devices/TDataLineReader.h"
#include "devices/TDeviceLists.h"
#include "mapobjects/NamedColors.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platform/TPopupMenu.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <cmath>

namespace {

// The class's number, written with every object of the class and set by every one read.
int32_t& MeterCopies()
{
    // The number is kept per project session and shared by the meters. A loaded record overwrites
    // it, copying a meter adds one to it.
    return Session().Project.KindStates.Of<TKindNumber<TMultiMeter>>().Value;
}

// WidestNumber gives the smallest box width of the small style and the width of the label;
// LongestName gives the large box its width while nothing is connected or the width is fixed.
const std::string MeterTypeName = "Multimeter";
const std::string LongestName = "This is the longest object name, ok?";
const std::string WidestNumber = "-8.88e-08";
// Items of a chart's value text are separated by runs of these.
constexpr std::array<char, 5> ChartDelimiters{' ', ',', ':', ';', '\t'};
// Stands for a chart item that is not a number, so the items after it keep their places along the
// axis. It counts towards the chart's minimum and maximum like a read value.
constexpr double NotANumberItem = -9999.9;

// The list icon: a box with a zig-zag trace.
const QImage& MultiMeterIcon()
{
    // Drawn once, at the first call; the reference handed out stays valid because the image is
    // static.
    static const QImage icon = DrawTraceBox(16, 16, false, QColor(0, 0, 128));
    return icon;
}

// Navy marks a calculated value and the pale yellow its background; a value that can be typed in
// is black on white.
const QColor MeterNavy(0, 0, 128);
const QColor Grey(128, 128, 128);
const QColor TooltipBackground(255, 255, 225);

// The two faces of the meter: "TimesNewRoman" is a serif family here, "MSSansSerif" a sans family.
TFont MeterFont(const std::string& face, int points, const QColor& color = Qt::black)
{
    TFont font;
    font.Name = face == "TimesNewRoman" ? "Serif" : "Sans Serif";
    font.Size = points;
    font.Color = color;
    return font;
}

TFont Sans(int points, const QColor& color = Qt::black)
{
    return MeterFont("MSSansSerif", points, color);
}

TFont Serif(int points, const QColor& color = Qt::black)
{
    return MeterFont("TimesNewRoman", points, color);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TMultiMeter::SetIdentity()
{
    // Runs after the base class constructor, so these settings replace whatever the base class set
    // or read for the same fields. The copy constructor does not call it.
    Kind = KindCode(TKind::MultiMeter);
    ClockedKind = ClockedKindCode::OutputDevice;
    InputDevice = 0;
    BaseName = MeterTypeName;
    Layer = LayerCode;
    Selectable = true;
}

void TMultiMeter::Join()
{
    // Adds the meter once, however often this is called. The destructor takes it out again, as the
    // list holds plain pointers.
    if (std::find(SessionDeviceLists().Meters.begin(), SessionDeviceLists().Meters.end(), this) ==
        SessionDeviceLists().Meters.end())
        SessionDeviceLists().Meters.push_back(this);
}

TMultiMeter::TMultiMeter(TProject* project, TPoint position) : TDataDevice(project, position)
{
    // The order matters: SmallWidth must be known before ComputeSize uses it for the small style,
    // and the hot spot and screen position are derived from the width and height that ComputeSize
    // sets.
    SetIdentity();
    Name = UniqueObjectName(MeterTypeName);
    SmallWidth = TextWidth(Sans(8), WidestNumber) + 10;
    ComputeSize();
    HotSpot = TPoint{Width / 2, Height / 2};
    UpdateScreenPosition();
    Join();
    AddToProject(true);
}

// A chart is copied as a small meter, because the copy starts without the values a chart would
// draw. The other styles and the box sizes carry over.
TMultiMeter::TMultiMeter(const TMultiMeter& source)
    : TDataDevice(source), FixedWidth(source.FixedWidth), BoxHeight(source.BoxHeight), BoxWidth(source.BoxWidth),
      SmallWidth(source.SmallWidth), Style(source.Style == ChartStyle ? SmallStyle : source.Style)
{
    // The copy looks like the meter copied; its source's texts stay behind.
    ConnectedObjectText.clear();
    DisplayedDataText.clear();
    ValueText.clear();
    ++MeterCopies();
    ComputeSize();
    UpdateScreenPosition();
    Join();
    if (DataBus->Count() == 0)
        DefineChannels();
    // The pointer must come from the copy's own bus; the channel of the meter copied belongs to
    // that meter.
    InputChannel = DataBus->GetChannel(0);
    AddToProject(false);
}

TMultiMeter::TMultiMeter(TProject* project, TLegacyStream& legacy) : TDataDevice(project, legacy)
{
    // The old format has no keys, so the fields must be read in exactly this order. It holds no
    // fixed-width setting, which keeps its default. A missing end mark flags the load as failed,
    // but reading goes on.
    SetIdentity();
    if (!ReadObjectEndMark(legacy) && Project != nullptr)
        Project->LoadOK = false;
    legacy.ReadInt32(MeterCopies());
    legacy.ReadByte(Style);
    legacy.ReadString(ConnectedObjectText);
    legacy.ReadString(DisplayedDataText);
    legacy.ReadString(ValueText);
    FinishLoad();
}

TMultiMeter::TMultiMeter(TProject* project, TProjectStream& stream) : TDataDevice(project, stream)
{
    SetIdentity();
    // Selects this class's block of keys once the base class has read its own. Keys 0 to 5 must
    // match those in Write; key 5 has a default, so a record without it loads with the width not
    // fixed.
    stream.SetClassID(TMultiMeter::ClassID);
    stream.ReadInt32(0, MeterCopies());
    stream.ReadByte(1, Style);
    stream.ReadString(2, ConnectedObjectText);
    stream.ReadString(3, DisplayedDataText);
    stream.ReadString(4, ValueText);
    stream.ReadBoolDefault(5, FixedWidth, false);
    FinishLoad();
}

void TMultiMeter::FinishLoad()
{
    // ChartStyle is the highest style number, so a larger byte in the file falls back to the small
    // style.
    if (Style > ChartStyle)
        Style = SmallStyle;
    // A record without its channel (an old file) gets it back.
    if (DataBus->Count() == 0)
        DefineChannels();
    InputChannel = DataBus->GetChannel(0);
    SmallWidth = TextWidth(Sans(8), WidestNumber) + 10;
    // The symbol keeps the width it was saved with, and so its anchor, where the cables that end at it
    // route themselves as the project opens; it is fitted to its texts once its source is known.
    LoadedWidth = Width;
    // Overwrites Width from the style, which is why the saved width was set aside just before. A
    // chart does not get it back, since its size is fixed at 215 by 140.
    ComputeSize();
    if (Style != ChartStyle && LoadedWidth > 0)
        Width = LoadedWidth;
    UpdateScreenPosition();
    Join();
    AddLoadedToProject();
}

TMultiMeter::~TMultiMeter()
{
    // Without this the session's list would keep a pointer to a destroyed meter.
    std::erase(SessionDeviceLists().Meters, this);
}

TMapObject* TMultiMeter::Clone() const
{
    return new TMultiMeter(*this);
}

void TMultiMeter::Write(TProjectStream& stream) const
{
    TDataDevice::Write(stream);
    // The class block is selected after the base class has written, and the keys pair with those
    // in the reading constructor. A key used for something else would break projects already
    // saved.
    stream.SetClassID(TMultiMeter::ClassID);
    stream.WriteInt32(0, MeterCopies());
    stream.WriteByte(1, Style);
    stream.WriteString(2, ConnectedObjectText);
    stream.WriteString(3, DisplayedDataText);
    stream.WriteString(4, ValueText);
    stream.WriteBool(5, FixedWidth);
}

const std::vector<TMultiMeter*>& TMultiMeter::Meters()
{
    return SessionDeviceLists().Meters;
}

// ---- Sizes and places -------------------------------------------------------------------------------

int TMultiMeter::TextWidth(const TFont& font, const std::string& text) const
{
    // Text is measured on the map's bitmap when there is one, because font metrics depend on the
    // resolution of the device painted on; otherwise no device is passed.
    const QPaintDevice* device = Project != nullptr && !Project->MapBitmap.isNull() ? &Project->MapBitmap : nullptr;
    return MeasureTextWidth(font, text, device);
}

int TMultiMeter::TextHeight(const TFont& font, const std::string& text) const
{
    const QPaintDevice* device = Project != nullptr && !Project->MapBitmap.isNull() ? &Project->MapBitmap : nullptr;
    return MeasureTextHeight(font, text, device);
}

TFont TMultiMeter::ValueFont() const
{
    return Style == LargeStyle ? Serif(22) : Sans(10);
}

int TMultiMeter::LargeBoxWidth() const
{
    // Without a source there are no texts to fit, so the sample name sets the width, as it does
    // when the width is fixed. Otherwise the widest of the three texts decides, the value counting
    // with 14 pixels of margin.
    const bool connected = InputChannel != nullptr && InputChannel->GetInputSource() != nullptr;
    if (FixedWidth || !connected)
        return TextWidth(Sans(8), LongestName) + 10;
    return std::max({TextWidth(Sans(8), DisplayedDataText), TextWidth(Sans(8), ConnectedObjectText),
                     TextWidth(Serif(22), ValueText) + 14});
}

void TMultiMeter::ComputeSize()
{
    // Sets the sizes only; the symbol's place, the boxes and the anchor stay as they were until
    // UpdateScreenPosition runs. In the framed styles the box sits 7 pixels in from the left and
    // top, and the extra height below it holds the connector: 28 pixels more than the box in the
    // large style, 20 in the small one and the chart.
    switch (Style) {
    case LargeStyle: {
        const int t = TextHeight(Sans(8), "j");
        BoxHeight = TextHeight(Serif(22), "8q") + 2 * t + 20;
        BoxWidth = LargeBoxWidth();
        Height = BoxHeight + 28;
        Width = BoxWidth + 14;
        break;
    }
    case LabelStyle:
        BoxHeight = TextHeight(Sans(10), "8") + 4;
        BoxWidth = TextWidth(Sans(10), WidestNumber) + 8;
        Height = BoxHeight;
        Width = BoxWidth;
        break;
    case ChartStyle:
        BoxHeight = 120;
        BoxWidth = 200;
        Height = 140;
        Width = 215;
        break;
    default:
        BoxHeight = TextHeight(Sans(10), "8") + 10;
        BoxWidth = SmallWidth;
        Height = BoxHeight + 20;
        Width = BoxWidth + 15;
        break;
    }
}

bool TMultiMeter::ResizeToContent()
{
    // A chart has a fixed size. The result tells the caller whether the width changed, in which
    // case the repaint has been done here if the project takes notifications.
    if (Style == ChartStyle)
        return false;
    const TRect old = GetRect();
    if (Style == LargeStyle)
        BoxWidth = LargeBoxWidth();
    else
        BoxWidth = std::max(SmallWidth, TextWidth(Serif(10), ValueText) + 14);
    const int newWidth = BoxWidth + 14;
    const bool changed = newWidth != Width;
    if (changed) {
        // The symbol widens about its anchor, never past the map's left edge. It moves by whole pixels, so
        // that a width that comes back puts it back exactly.
        const int left = std::max(0, ScreenPosition.x - newWidth / 2);
        // For example, a symbol 100 wide at left 250 has its anchor at 300; widened to 114 its
        // left becomes 300 - 57 = 243, a shift of -7. With the anchor at 40 the result would be
        // -17, so left is held at 0.
        const int shift = left - old.left;
        Width = newWidth;
        SetPosition(GetMapPosition().x + shift, GetMapPosition().y);
    }
    // Runs even when the width is unchanged, since BoxWidth may have been set anew and the value
    // box is built from it.
    UpdateScreenPosition();
    if (changed && Project != nullptr && Project->NotifyChanges) {
        // The area joins the old and the new rectangle, so that what a narrowed or moved symbol
        // leaves behind is repainted too.
        const TRect now = GetRect();
        Project->RepaintRect(TRect{std::min(old.left, now.left) - 2, std::min(old.top, now.top) - 2,
                                   std::max(old.right, now.right) + 2, std::max(old.bottom, now.bottom) + 2});
    }
    return changed;
}

void TMultiMeter::UpdateScreenPosition()
{
    // Has to follow each change of size or place, because drawing, the cable anchor and the click
    // test use the rectangles stored here. It also ends the editing state as a side effect.
    const TRect r = GetRect();
    const int L = r.left;
    const int T = r.top;
    const int w = Width;
    const int h = Height;
    Editing = false;
    switch (Style) {
    case LargeStyle:
        ScreenPosition = TPoint{L + w / 2, T + h - 11};
        ValueBox = TRect{L + 7, T + 7, L + 7 + BoxWidth, T + 7 + BoxHeight};
        // The editor starts 47 pixels down so that it covers the value and not the lines above it:
        // with a line height of 14, Draw puts the value at 3 * 14 + 5 = 47.
        EditorRect = TRect{ValueBox.left + 4, ValueBox.top + 47, ValueBox.right - 1, ValueBox.bottom - 3};
        break;
    case LabelStyle:
        ScreenPosition = TPoint{L + w / 2, T + h + 2};
        ValueBox = TRect{L, T, L + BoxWidth + 1, T + BoxHeight + 1};
        EditorRect = TRect{ValueBox.left + 1, ValueBox.top + 1, ValueBox.right - 1, ValueBox.bottom - 1};
        break;
    case ChartStyle:
        ScreenPosition = TPoint{L + w / 2, T + h - 6};
        ValueBox = TRect{L + 7, T + 7, L + 7 + BoxWidth, T + 7 + BoxHeight};
        EditorRect = TRect{ValueBox.left + 1, ValueBox.top + 1, ValueBox.right - 1, ValueBox.bottom - 1};
        break;
    default:
        ScreenPosition = TPoint{L + w / 2, T + h - 6};
        ValueBox = TRect{L + 7, T + 7, L + 7 + BoxWidth, T + 7 + BoxHeight};
        EditorRect = TRect{ValueBox.left + 1, ValueBox.top + 5, ValueBox.right - 6, ValueBox.bottom - 3};
        break;
    }
}

void TMultiMeter::SetFixedWidth(bool on)
{
    // Only the large style uses this setting for its width; the return keeps an unchanged setting
    // from marking the project as changed.
    if (on == FixedWidth)
        return;
    FixedWidth = on;
    ComputeSize();
    ResizeToContent();
    UpdateScreenPosition();
    MarkChanged(GeometryChanged, true);
}

void TMultiMeter::SetMeterStyle(uint8_t style)
{
    // An unknown style or the current one is ignored, so callers may ask for a style without
    // checking first and no needless change is marked.
    if (style == Style || style > ChartStyle)
        return;
    Style = style;
    ComputeSize();
    ResizeToContent();
    UpdateScreenPosition();
    MarkChanged(GeometryChanged, true);
}

// ---- Values -----------------------------------------------------------------------------------------

void TMultiMeter::DefineChannels()
{
    // The meter has this one channel, and the other methods fetch it as channel 0 of the bus.
    InputChannel = DataBus->AddChannel(ChannelMode::Input, "Input", false);
}

void TMultiMeter::ResolveLinks()
{
    TDataDevice::ResolveLinks();
    // The pointer is fetched again once the base class has resolved its links. A meter without
    // channel 0 marks the project's load as failed.
    InputChannel = DataBus->GetChannel(0);
    if (InputChannel == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

void TMultiMeter::AfterLinksResolved()
{
    TDataDevice::AfterLinksResolved();
    const TDataChannel* source = InputChannel != nullptr ? InputChannel->GetInputSource() : nullptr;
    // A source with several values needs the chart, whatever style was saved. This can only be
    // told here, when the link to the source exists.
    if (source != nullptr && source->ValueCount > 1)
        Style = ChartStyle;
    ComputeSize();
    // A meter read from a file stands where it was saved: with the width it was saved with, its anchor is
    // the saved one, and fitted to its texts (the width they were saved with) it moves nowhere.
    if (LoadedWidth > 0 && Style != ChartStyle)
        Width = LoadedWidth;
    // The saved width serves once; from here on the width follows the texts.
    LoadedWidth = 0;
    UpdateScreenPosition();
    ResizeToContent();
}

bool TMultiMeter::RunWorksOut(const TDataChannel& source)
{
    // An output channel is always the work of a run. The two mixed modes count only while they are
    // calculated; a channel of another mode can be read while the simulation is at rest.
    return source.Mode == ChannelMode::Output ||
        ((source.Mode == ChannelMode::GivenOrCalculated || source.Mode == ChannelMode::CalculatedOutput) &&
         source.IsCalculated());
}

bool TMultiMeter::SourceIsCalculated() const
{
    const TDataChannel* source = InputChannel != nullptr ? InputChannel->GetInputSource() : nullptr;
    // No source counts as calculated, which keeps the value editor shut on an unconnected meter. A
    // source in input mode counts as given even if it reports itself calculated.
    return source == nullptr || (source->IsCalculated() && source->Mode != ChannelMode::Input);
}

bool TMultiMeter::WriteChannel(TDataChannel* channel, const std::string& value)
{
    // A disabled meter drops the value but answers true, so the sender does not take it for a
    // refusal.
    if (!Enabled)
        return true;
    ValueText = value;
    // A number is shown as it was sent if it fits the present box; zero, or a number too wide, is
    // formatted anew. Text that is not a single number, such as a chart's list of values, stays as
    // it is.
    if (IsValidNumber(value)) {
        const std::optional<double> number = ParseNumber(value);
        if (number && (*number == 0.0 || TextWidth(ValueFont(), value) > BoxWidth))
            ValueText = FormatValue(*number);
    }
    // Passes false because the value has just come in; asking for a reread would request the same
    // value again.
    UpdateDisplay(channel, false);
    return true;
}

void TMultiMeter::UpdateDisplay(TDataChannel* channel, bool reread)
{
    // Without a source nothing is touched, so the texts that OnChannelDisconnected sets stay in
    // place.
    const TDataChannel* source = channel != nullptr ? channel->GetInputSource() : nullptr;
    if (!Enabled || source == nullptr)
        return;
    DisplayedDataText = source->Label;
    if (const TMapObject* owner = source->GetOwner())
        ConnectedObjectText = owner->GetQualifiedName() + "  ";
    SourceTag = source->IsCalculated() && source->Mode != ChannelMode::Input ? "(calculated)" : "(given)";
    // Outside a run the meter reads a given value or a reading as it stands, but no value that only a run
    // works out (a result, a device's data): that shows once a run gives it, before the first run as after
    // Rewind and in a project just opened.
    if (reread && (!Session().Project.SimulationAtRest || !RunWorksOut(*source)))
        channel->ReadValue(this);
    // Comes after the read, so that ValueText is the current one. ProfileChart must be set before
    // the parsing, which scales the points along a different axis for each kind of chart.
    if (Style == ChartStyle) {
        ProfileChart =
            source->GetOwner() != nullptr && KindHasTrait(source->GetOwner()->Kind, TKindTrait::ProfileValues);
        ParseChartValues();
    }
    // ResizeToContent repaints by itself when it changes the width, so only an unchanged width
    // needs a repaint here. KeepingWidth is tested first so that the resize is not even tried.
    if (Project != nullptr && Project->NotifyChanges && (KeepingWidth || !ResizeToContent())) {
        const TRect r = GetRect();
        Project->RepaintRect(TRect{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2});
    }
}

void TMultiMeter::ParseChartValues()
{
    std::vector<std::string> items;
    SplitFields(TrimDataText(ValueText), items, ChartDelimiters);
    // With no items the old limits and labels stay, which does no harm to the drawing: DrawChart
    // stops when Positions is empty.
    ChartCount = static_cast<int32_t>(items.size());
    ChartValues.clear();
    Positions.clear();
    if (ChartCount == 0)
        return;
    // The limits start the wrong way round, far beyond ordinary values, so that the first item
    // replaces both.
    ChartMinimum = 1e20;
    ChartMaximum = -1e20;
    for (const std::string& item : items) {
        const std::optional<double> value = IsValidNumber(item) ? ParseNumber(item) : std::nullopt;
        ChartValues.push_back(value.value_or(NotANumberItem));
        ChartMinimum = std::min(ChartMinimum, ChartValues.back());
        ChartMaximum = std::max(ChartMaximum, ChartValues.back());
    }
    ChartMaxText = FormatValueBrief(ChartMaximum);
    ChartMinText = FormatValueBrief(ChartMinimum);
    ChartMaxWidth = TextWidth(Sans(8), ChartMaxText);
    ChartMinWidth = TextWidth(Sans(8), ChartMinText);
    // When the values are all but equal the scale is 0 instead of a division by almost nothing.
    // The points then lie at the low end: at the left in a profile chart, at the bottom otherwise.
    const double scale = std::fabs(ChartMaximum - ChartMinimum) > 1e-12 ? 1.0 / (ChartMaximum - ChartMinimum) : 0.0;
    for (double v : ChartValues) {
        if (ProfileChart) {
            // In a profile chart the value runs to the right. Half the width of each end label is
            // left free, so the labels can be centred under the ends of the axis.
            const int span = ValueBox.right - RoundHalfAway(ChartMaxWidth / 2.0) -
                (ValueBox.left + RoundHalfAway(ChartMinWidth / 2.0) + 4);
            Positions.push_back(RoundHalfAway((v - ChartMinimum) * span * scale));
        } else {
            // Here the position is the distance down from the top. With a box 120 high the span is
            // 105, so the values 2, 3 and 6 give 105, 79 and 0: the largest at the top, the
            // smallest at the bottom.
            const int span = ValueBox.bottom - ValueBox.top - 15;
            Positions.push_back(RoundHalfAway((1.0 - (v - ChartMinimum) * scale) * span));
        }
    }
}

void TMultiMeter::OnClockEvent(float time, uint8_t pass)
{
    // Pass 35 is the output pass, when the models have computed the step's values. An unconnected
    // or disabled meter asks for nothing.
    TDataDevice::OnClockEvent(time, pass);
    if (pass == 35 && Enabled && InputChannel != nullptr && InputChannel->GetInputSource() != nullptr)
        InputChannel->ReadValue(this);
}

void TMultiMeter::RepaintInside(int inset)
{
    if (Project == nullptr || !Project->NotifyChanges)
        return;
    // The inset shrinks the area on each side: 0 repaints the whole symbol, 10 leaves its border
    // alone.
    const TRect r = GetRect();
    Project->RepaintRect(TRect{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset});
}

void TMultiMeter::OnChannelUpdated(TDataChannel*)
{
    // The meter only shows the value: a source without a valid one leaves it showing none, and never
    // ends the step as an object that computes with the value would.
    ShowNoValue();
    RepaintInside(10);
}

void TMultiMeter::ShowNoValue()
{
    // Positions must go along with the text, because the chart is drawn from them and not from
    // ValueText. The names of the object and the data stay.
    ValueText = NoValueText;
    ChartCount = 0;
    ChartValues.clear();
    Positions.clear();
}

bool TMultiMeter::StepUnderWay() const
{
    // Without a project or a clock no step can be under way, and reading is allowed.
    return Project != nullptr && Project->Clock != nullptr && !Project->Clock->StepFinished;
}

void TMultiMeter::OnRunEvent(int event, int argument)
{
    TDataDevice::OnRunEvent(event, argument);
    // Back to editing: what the run worked out is over; a given value or a reading stands as before the run.
    if (event == RunEvent::Rewound) {
        // Clearing comes first: UpdateDisplay reads only what does not depend on a run, so a
        // result of the run would otherwise stay on show. The resize afterwards also serves a
        // meter without a source, for which UpdateDisplay returns early.
        ShowNoValue();
        UpdateDisplay(InputChannel, true);
        if (!ResizeToContent())
            RepaintInside(0);
    }
}

void TMultiMeter::OnResetRequest()
{
    TDataDevice::OnResetRequest();
    // A project opened shows no value that the run before its save worked out, and a given value or a
    // reading as it stands, as after Rewind. The box keeps its width until the next value: narrowing it would move
    // the symbol and mark the project just opened as changed.
    ShowNoValue();
    // The flag must surround the whole update, since a value read in it passes through
    // UpdateDisplay again and could resize the symbol there.
    KeepingWidth = true;
    UpdateDisplay(InputChannel, true);
    KeepingWidth = false;
    RepaintInside(0);
}

void TMultiMeter::OnChannelConnected(TDataChannel* channel)
{
    TDataDevice::OnChannelConnected(channel);
    // The style is settled before the display is updated, so that a list of values is parsed as a
    // chart at once.
    const TDataChannel* source = channel != nullptr ? channel->GetInputSource() : nullptr;
    if (source != nullptr && source->ValueCount > 1)
        SetMeterStyle(ChartStyle);
    UpdateDisplay(channel, true);
}

void TMultiMeter::OnChannelDisconnected(TDataChannel* channel)
{
    TDataDevice::OnChannelDisconnected(channel);
    // These texts replace those of the lost source. A chart goes back to the small style, as it
    // has no values left to plot.
    ConnectedObjectText = NotConnectedText;
    DisplayedDataText = NoDataText;
    ValueText = NoValueText;
    SourceTag.clear();
    Editing = false;
    if (Style == ChartStyle)
        SetMeterStyle(SmallStyle);
    UpdateDisplay(channel, true);
    RepaintInside(10);
}

template <> TChangeInterest HeardChangesOf<TMultiMeter>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // Its display follows every change of the object that feeds it, and of the map grid.
    heard.HearEverything();
    return heard;
}

void TMultiMeter::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TDataDevice::ObjectChanged(sender, code);
    // Selecting the source changes nothing the meter shows. The other tests cover a project that
    // is not taking notifications and a meter without its channel.
    if (Project == nullptr || !Project->NotifyChanges || InputChannel == nullptr || code == ChangeCode::Selection)
        return;
    const TDataChannel* source = InputChannel->GetInputSource();
    if (source == nullptr || sender == nullptr)
        return;
    // Within a step the source's value is the step's only once the models have computed it (before, it
    // may be invalid): the meter takes its value in the output pass, and reads nothing before it.
    if (sender == source->GetOwner() || sender->Kind == TKind::MapGrid)
        UpdateDisplay(InputChannel, !StepUnderWay());
}

void TMultiMeter::SetEnabled(bool enabled)
{
    const TDataChannel* source = InputChannel != nullptr ? InputChannel->GetInputSource() : nullptr;
    // True only when the meter is being switched off. The last refresh has to come before the base
    // class call, as UpdateDisplay does nothing once the meter is disabled.
    if (enabled != Enabled && Enabled && source != nullptr)
        ObjectChanged(source->GetOwner(), SettingsChanged);
    TDataDevice::SetEnabled(enabled);
}

void TMultiMeter::SetSelected(bool selected)
{
    TDataDevice::SetSelected(selected);
    if (!selected)
        Editing = false;
}

bool TMultiMeter::HasChannels(TMapObject* other) const
{
    if (other == nullptr)
        return false;
    // Anything that is not a data device may offer channels. Among data devices only those with
    // InputDevice 1 do, which rules out other meters, as they set it to 0.
    if (other->Family != FamilyCode::DataDevice)
        return true;
    return other->InputDevice == 1;
}

// ---- Typing a value ---------------------------------------------------------------------------------

void TMultiMeter::OnButtonUp(TMessage& message)
{
    TDataDevice::OnButtonUp(message);
    if (Project == nullptr)
        return;
    // The place comes from the project and not from the message, which lets UpdateInfoPanel call
    // this with an empty one. The right and bottom edges do not belong to the area.
    const TPoint p = Project->ReleasePos;
    const bool inside = p.x >= EditorRect.left && p.x < EditorRect.right && p.y >= EditorRect.top &&
        p.y < EditorRect.bottom;
    // Typing needs a selected meter, the pointer tool and a given value. Charts are left out
    // because they show a list rather than one value.
    if (inside && Selected && PointerToolOn() && Style < ChartStyle && !SourceIsCalculated())
        OpenValueEditor();
}

void TMultiMeter::OpenValueEditor()
{
    if (SourceIsCalculated())
        return;
    TInlineEditRequest request;
    request.Left = EditorRect.left;
    request.Top = EditorRect.top;
    request.Right = EditorRect.right;
    request.Bottom = EditorRect.bottom;
    request.Text = ValueText;
    request.Font = ValueFont().ToQFont();
    request.RightAligned = Style != LargeStyle;
    request.Hint = GetListName();
    Editing = true;
    // A refused value is offered again with the old value in the editor, until one is taken or the
    // edit is abandoned.
    for (;;) {
        const std::optional<std::string> typed = CurrentShellView().EditInline(request);
        // AcceptEditedValue puts the old value into the request's text when it refuses, so the
        // next turn of the loop starts from it. No typed text means the edit was abandoned.
        if (!typed || AcceptEditedValue(*typed, request.Text))
            break;
    }
    Editing = false;
}

bool TMultiMeter::AcceptEditedValue(const std::string& text, std::string& restored)
{
    TDataChannel* source = InputChannel != nullptr ? InputChannel->GetInputSource() : nullptr;
    TMapObject* owner = source != nullptr ? source->GetOwner() : nullptr;
    // True ends the editing, and so it is also the answer when there is no owner to write to.
    if (owner == nullptr)
        return true;
    // The old text has to be fetched before the write, for a refused write may already have
    // altered the source. It is written back below and offered in the editor again.
    const std::string saved = owner->GetChannelTextDefault(source);
    bool taken = false;
    try {
        // A source that answers false refuses the value as surely as one that throws.
        taken = owner->WriteChannel(source, text);
    } catch (const std::exception&) {
        taken = false;
    }
    if (taken) {
        // Reads the value back, so the meter shows it as the source holds it and not as it was
        // typed.
        UpdateDisplay(InputChannel, true);
        return true;
    }
    CurrentPrompter().MessageBox(InvalidEntryText, ErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
    try {
        // The user has been told by now, so an exception from writing the old value back is
        // ignored and the editor opens again.
        owner->WriteChannel(source, saved);
    } catch (const std::exception&) {
    }
    restored = saved;
    UpdateDisplay(InputChannel, true);
    return false;
}

// ---- Menus, dialog, information ---------------------------------------------------------------------

void TMultiMeter::BuildPopupMenu()
{
    TDataDevice::BuildPopupMenu();
    AddPopupMenuItem(SeparatorItem, true);
    // OnPopupCommand recognises the items by words in their captions, so a caption changed here
    // must be changed there as well.
    switch (Style) {
    case LargeStyle:
        AddPopupMenuItem("&Small size", true);
        AddPopupMenuItem("As &Label", true);
        break;
    case SmallStyle:
        AddPopupMenuItem("&Large size", true);
        AddPopupMenuItem("As &Label", true);
        break;
    default:
        AddPopupMenuItem("&Small size", true);
        AddPopupMenuItem("&Large size", true);
        break;
    }
    const bool connected = InputChannel != nullptr && InputChannel->GetInputSource() != nullptr;
    AddPopupMenuItem(connected ? "&Disconnect" : "&Connect...", true);
}

void TMultiMeter::OnPopupCommand(const TPopupMenuItem& item)
{
    TDataDevice::OnPopupCommand(item);
    const std::string caption = item.Caption;
    // The search is for part of a caption, so the accelerator sign before a word does not matter.
    // "onnect" leaves out the first letter because it is a capital in "Connect" and small in
    // "Disconnect"; which of the two is done depends on the present connection.
    const auto has = [&caption](const char* word) { return caption.find(word) != std::string::npos; };
    if (has("Large size"))
        SetMeterStyle(LargeStyle);
    else if (has("Small size"))
        SetMeterStyle(SmallStyle);
    else if (has("Label"))
        SetMeterStyle(LabelStyle);
    else if (has("onnect") && InputChannel != nullptr) {
        if (InputChannel->GetInputSource() != nullptr)
            InputChannel->DisconnectInput();
        else
            ShowPropertiesDialog(true);
    }
}

void TMultiMeter::ShowPropertiesDialog(bool flag)
{
    // With the flag set the dialog opens whatever tool is active; otherwise only the pointer tool
    // opens it.
    if (!flag && !PointerToolOn())
        return;
    Editing = false;
    CurrentDialogService().Execute(KindFormName(Kind), *this, flag);
}

void TMultiMeter::EditProperties(void*, bool flag)
{
    ShowPropertiesDialog(flag);
}

void TMultiMeter::UpdateInfoPanel(TPoint point)
{
    // Once a step is completed the call acts like a button release, which may open the value
    // editor, and the point passed in is not used.
    if (Enabled && Session().Project.StepCompleted) {
        TMessage message{};
        OnButtonUp(message);
        return;
    }
    ShowInInfoPanel(point);
}

void TMultiMeter::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name, HeadingLineTag);
    list.Add(BlankText + "Connected object: " + ConnectedObjectText, PlainLineTag);
    list.Add(BlankText + "Displayed data: " + DisplayedDataText, PlainLineTag);
    if (!Enabled)
        list.Add(BlankText + NotEnabledText, NotEnabledLineTag);
}

std::string TMultiMeter::GetListName() const
{
    // The object text carries two trailing spaces from UpdateDisplay, trimmed here before the data
    // label is added. The name also serves as the editor's hint.
    std::string name = Name + ": " + TrimDataText(ConnectedObjectText);
    if (InputChannel != nullptr && InputChannel->GetInputSource() != nullptr)
        name += ": " + DisplayedDataText;
    return name;
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TMultiMeter::DrawConnector(TCanvas& canvas, bool large)
{
    const TPoint a = ScreenPosition;
    canvas.SetPen(Qt::black, 1);
    if (large) {
        canvas.SetBrush(Grey);
        canvas.Ellipse(a.x - 5, a.y - 5, a.x + 6, a.y + 6);
        canvas.SetBrush(Qt::black);
        canvas.Ellipse(a.x - 2, a.y - 2, a.x + 3, a.y + 3);
        return;
    }
    canvas.SetPen(Grey, 1);
    canvas.SetBrush(Grey);
    canvas.Ellipse(a.x - 2, a.y - 2, a.x + 3, a.y + 3);
    canvas.SetPen(Qt::black, 1);
    canvas.Line(a.x, a.y, a.x + 1, a.y);
}

void TMultiMeter::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const TRect r = GetRect();
    const int L = r.left;
    const int T = r.top;
    const int w = Width;
    const int h = Height;
    const std::string shown = DisplayedValue();
    const bool calculated = SourceIsCalculated();
    const QColor valueColor = calculated ? MeterNavy : QColor(Qt::black);
    // A label has neither frame nor background, so the map shows through behind its text.
    if (Style != LabelStyle) {
        canvas.SetPen(Qt::black, 1);
        canvas.SetBrush(Silver);
        canvas.Rectangle(L, T, L + w + 1, T + h + 1);
        canvas.SetBrush(calculated ? TooltipBackground : QColor(Qt::white));
        canvas.FillRect(ValueBox);
        canvas.Line(L, T + h, L, T);
        canvas.LineTo(L + w, T);
        canvas.MoveTo(L + 1, T + h - 1);
        canvas.LineTo(L + 1, T + 1);
        canvas.LineTo(L + w - 1, T + 1);
        canvas.LineTo(L + w - 1, T + h - 1);
        canvas.LineTo(L + 1, T + h - 1);
    }
    // Clipping keeps long texts and the chart inside the value box. It is lifted again before the
    // connector and the disabled frame are drawn, since both lie outside the box.
    painter->save();
    painter->setClipRect(QRect(ValueBox.left, ValueBox.top, ValueBox.Width(), ValueBox.Height()));
    switch (Style) {
    case LargeStyle: {
        const int t = TextHeight(Sans(8), "j");
        canvas.SetFont(Sans(8, QColor(0, 0, 255)));
        canvas.TextOut(ValueBox.left + 5, ValueBox.top + 5, ConnectedObjectText);
        canvas.SetFont(Sans(8));
        canvas.TextOut(ValueBox.left + 5, ValueBox.top + t + 5, DisplayedDataText);
        canvas.SetFont(Sans(8, MeterNavy));
        canvas.TextOut(ValueBox.left + 5, ValueBox.top + 2 * t + 5, SourceTag);
        canvas.SetFont(Serif(22, valueColor));
        canvas.TextOut(ValueBox.left + 5, ValueBox.top + 3 * t + 5, shown);
        break;
    }
    case LabelStyle: {
        // The text takes the inverse of the map colour at the anchor so that it stands out: over
        // (255, 255, 208) it becomes (0, 0, 47). Off the map, white is assumed and the text is
        // black.
        const QImage* map = Project != nullptr ? &Project->PaintedMap() : nullptr;
        const QColor under = map != nullptr && map->valid(ScreenPosition.x, ScreenPosition.y)
            ? QColor(map->pixel(ScreenPosition.x, ScreenPosition.y))
            : QColor(Qt::white);
        canvas.SetFont(Serif(10, QColor(255 - under.red(), 255 - under.green(), 255 - under.blue())));
        canvas.TextOut(ValueBox.right - canvas.TextWidth(shown) - 8, ValueBox.top + 3, shown);
        break;
    }
    case ChartStyle: DrawChart(canvas); break;
    default:
        canvas.SetFont(Serif(10, valueColor));
        canvas.TextOut(ValueBox.right - canvas.TextWidth(shown) - 8, ValueBox.top + 5, shown);
        break;
    }
    painter->restore();
    // The connector marks the anchor where cables end. A label shows it only while the menu item
    // tested here is checked.
    if (Style == LargeStyle)
        DrawConnector(canvas, true);
    else if (Style != LabelStyle || CurrentShellView().IsMenuItemChecked("VDCMI"))
        DrawConnector(canvas, false);
    if (!Enabled) {
        canvas.SetBrushClear();
        canvas.SetPen(QColor(255, 0, 0), 1);
        canvas.Rectangle(L - 2, T - 2, L + w + 3, T + h + 3);
    }
}

void TMultiMeter::DrawChart(TCanvas& canvas)
{
    canvas.SetPen(TooltipBackground, 1, TPenStyle::Clear);
    canvas.SetBrush(TooltipBackground);
    canvas.FillRect(TRect{ValueBox.left, ValueBox.top, ValueBox.right + 2, ValueBox.bottom});
    const auto count = static_cast<int>(Positions.size());
    if (count == 0)
        return;
    canvas.SetFont(Sans(8));
    // One value has no spacing to spread over: its point stands in the middle of the plot.
    const auto spacing = [count](double length, int i) {
        // Spreads the points evenly from end to end: three values over a length of 100 stand at 0,
        // 50 and 100.
        return count > 1 ? length * i / (count - 1) : length / 2.0;
    };
    std::vector<TPoint> line;
    if (ProfileChart) {
        const int x0 = ValueBox.left + RoundHalfAway(ChartMinWidth / 2.0) + 4;
        const int x1 = ValueBox.right - RoundHalfAway(ChartMaxWidth / 2.0) + 1;
        const int y0 = ValueBox.top + 7;
        const int y1 = ValueBox.bottom - TextHeight(Sans(8), "Qj") - 6;
        canvas.SetPen(Grey, 1);
        canvas.SetBrush(Qt::white);
        canvas.Rectangle(x0, y0 - 1, x1, y1);
        for (int i = 0; i < count; ++i) {
            const int y = RoundHalfAway(spacing(y1 - y0, i)) + y0 - 1;
            canvas.Line(x0, y, x0 - 2, y);
            // The order of the values runs upwards: the first lies at the bottom edge, the last
            // near the top, and the value itself sets the distance from the left.
            line.push_back(TPoint{x0 + Positions[static_cast<std::size_t>(i)], y1 - RoundHalfAway(spacing(y1 - y0, i)) - 1});
        }
        canvas.TextOut(RoundHalfAway(x0 - ChartMinWidth / 2.0), y1 + 3, ChartMinText);
        canvas.TextOut(RoundHalfAway(x1 - ChartMaxWidth / 2.0 - 3), y1 + 3, ChartMaxText);
    } else {
        // The plot starts to the right of the wider of the two labels, so neither label runs into
        // it.
        const int x0 = std::max(ChartMaxWidth, ChartMinWidth) + ValueBox.left + 5;
        const int xl = x0 - 3;
        canvas.SetPen(Grey, 1);
        canvas.SetBrush(Qt::white);
        canvas.Rectangle(x0, ValueBox.top + 6, ValueBox.right - 4, ValueBox.bottom - 7);
        for (int i = 0; i < count; ++i) {
            const int x = RoundHalfAway(spacing(ValueBox.right - x0 - 5, i)) + x0;
            canvas.Line(x, ValueBox.bottom - 7, x, ValueBox.bottom - 5);
            // The 7 pixels at the top match the span used in ParseChartValues: in a box 120 high
            // the minimum lands at 7 + 105 = 112 from the top, level with the lower tick at bottom
            // - 8.
            line.push_back(TPoint{RoundHalfAway(spacing(ValueBox.right - x0 - 6, i)) + x0,
                                  ValueBox.top + 7 + Positions[static_cast<std::size_t>(i)]});
        }
        canvas.Line(x0, ValueBox.bottom - 8, xl, ValueBox.bottom - 8);
        canvas.Line(x0, ValueBox.top + 6, xl, ValueBox.top + 6);
        canvas.TextOut(xl - ChartMinWidth, ValueBox.bottom - TextHeight(Sans(8), "Jq") - 2, ChartMinText);
        // When the values are equal both labels would show the same number, so only the lower one
        // is drawn.
        if (std::fabs(ChartMaximum - ChartMinimum) > 1e-10)
            canvas.TextOut(xl - ChartMaxWidth, ValueBox.top + 1, ChartMaxText);
    }
    canvas.SetPen(QColor(0, 0, 255), 1);
    // The line is drawn without a filling; the brush is set to blue only afterwards, for the dots.
    canvas.SetBrushClear();
    canvas.Polyline(line);
    canvas.SetBrush(QColor(0, 0, 255));
    for (const TPoint& p : line)
        canvas.Ellipse(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
}

void TMultiMeter::DrawIcon(QPainter* painter, const TRect& rect)
{
    // A meter without a project has no map colour to draw on, so a pale yellow takes its place.
    DrawDeviceIcon(painter, rect, Project != nullptr ? Project->MapColor : QColor(255, 255, 208),
                   MultiMeterIcon(), TPoint{0, 0});
}
