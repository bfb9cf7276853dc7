/*
 * Supplies the truck's pictures and gives it two input channels for its map coordinates, besides
 * the channels of its sensors. Writing a channel converts the value from map units to pixels and
 * moves the truck; reading goes the other way through CoordinateOf. The channels are told apart by
 * their index on the data bus, so their order in DefineChannels matters. New trucks and copies
 * make their own platform, while loaded ones find theirs by id.
 */
#include "platforms/TInstrumentTruck.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TProjectStream.h"
#include "platform/TMessageQueue.h"
#include "platforms/TPointPlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QPainter>

namespace {

// Kept in the session under the class's own key, so trucks and sondes count separately.
int32_t& TruckCounter()
{
    return Session().Program.KindStates.Of<TKindNumber<TInstrumentTruck>>().Value;
}

// A lorry seen from the side: a box body, a cab on the right with a window, two wheels.
QImage DrawTruck(bool mask)
{
    const QColor black(0, 0, 0);
    QImage image = BlankPicture(32, 18);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(mask ? black : QColor(255, 255, 255));
    p.drawRect(0, 1, 21, 12);
    p.setBrush(mask ? black : Red);
    p.drawRect(21, 5, 10, 8);
    p.setBrush(mask ? black : QColor(128, 200, 255));
    p.drawRect(24, 6, 5, 3);
    // The wheels are black in both pictures and come after the body and cab, whose lower edges
    // they cover.
    p.setBrush(black);
    p.drawEllipse(3, 11, 6, 6);
    p.drawEllipse(22, 11, 6, 6);
    if (!mask) {
        p.setPen(black);
        p.setBrush(Qt::NoBrush);
        // With the one-pixel pen, 20 x 11 outlines the filled 21 x 12 body exactly.
        p.drawRect(0, 1, 20, 11);
    }
    return image;
}

const TInstrumentPictures& TruckPictures()
{
    static const TInstrumentPictures pictures = MakeInstrumentPictures(DrawTruck);
    return pictures;
}

} // namespace

void TInstrumentTruck::SetIdentity()
{
    Kind = KindCode(TKind::InstrumentTruck);
    Deletable = true;
    BaseName = "Instrument Truck";
    // By the rule at SetPictures, the 32 x 18 mask gives a 36 x 22 box and reference point (17,
    // 18).
    SetPictures(TruckPictures(), TPoint{1, 9});
}

TInstrumentTruck::TInstrumentTruck(TProject* project, TPoint position)
    : TIconInstrument(project, position, TruckCounter, TInstrumentTruck::ClassID)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    CreatePointPlatform(NewPlatformHeight);
    AddToProject(true);
}

TInstrumentTruck::TInstrumentTruck(const TInstrumentTruck& source) : TIconInstrument(source)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // The copy's platform is a new one at the point platform's own height.
    SetPlatform(new TPointPlatform(Project, this));
    AddToProject(false);
}

// No name or platform is made here: the name is not replaced, and ResolveLinks looks up the
// platform.
TInstrumentTruck::TInstrumentTruck(TProject* project, TLegacyStream& legacy)
    : TIconInstrument(project, legacy, TruckCounter, TInstrumentTruck::ClassID)
{
    SetIdentity();
    AddLoadedToProject();
}

TInstrumentTruck::TInstrumentTruck(TProject* project, TProjectStream& stream)
    : TIconInstrument(project, stream, TruckCounter, TInstrumentTruck::ClassID)
{
    SetIdentity();
    AddLoadedToProject();
}

TInstrumentTruck::~TInstrumentTruck() = default;

TMapObject* TInstrumentTruck::Clone() const
{
    return new TInstrumentTruck(*this);
}

void TInstrumentTruck::DefineChannels()
{
    const std::string unit = Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->GetUnitName() : "m";
    // X must stay at index 0 and Y at index 1, as WriteChannel and CoordinateOf rely on it.
    DataBus->AddChannel(ChannelMode::Input, "X Coordinate (" + unit + ")", true);
    DataBus->AddChannel(ChannelMode::Input, "Y Coordinate (" + unit + ")", true);
}

void TInstrumentTruck::ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list)
{
    // The instrument's version lists only the platform's channels, so the map object's version is
    // called as well.
    TMapObject::ListChannelsLinkedTo(other, list);
    TInstrumentPlatform::ListChannelsLinkedTo(other, list);
}

bool TInstrumentTruck::HasChannels(TMapObject* other) const
{
    return TMapObject::HasChannels(other);
}

bool TInstrumentTruck::WriteChannel(TDataChannel* channel, const std::string& value)
{
    const std::optional<double> number = ParseNumber(value);
    // Text that is not a number, or a project without a grid, leaves the truck where it is.
    if (!number || Project == nullptr || Project->MapGrid == nullptr)
        return false;
    const TMapGrid& grid = *Project->MapGrid;
    const TDoublePoint now = grid.PixelToMap(ExactPosition);
    // Only one coordinate is replaced and the other is kept. At map position (100, 200), writing
    // 250 to the Y channel gives the target (100, 250).
    const TDoublePoint target =
        DataBus->IndexOf(channel) == 1 ? TDoublePoint{now.x, *number} : TDoublePoint{*number, now.y};
    const TDoublePoint pixel = grid.MapToPixel(target.x, target.y);
    SetPosition(pixel.x, pixel.y);
    Project->PostMessage(WM_USER_REPAINT);
    return true;
}

// Reads the position for both text methods. On failure it reports an error, if there is a project
// to report to, and leaves the value untouched.
bool TInstrumentTruck::CoordinateOf(const TDataChannel* channel, double& value)
{
    const int index = DataBus->IndexOf(channel);
    if ((index != 0 && index != 1) || Project == nullptr || Project->MapGrid == nullptr) {
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return false;
    }
    const TDoublePoint at = Project->MapGrid->PixelToMap(ExactPosition);
    value = index == 0 ? at.x : at.y;
    return true;
}

std::string TInstrumentTruck::GetChannelText(TDataChannel* channel, TMapObject*)
{
    double value = 0.0;
    // Fifteen significant digits are as many as a double holds reliably; the default text below
    // uses the general value format.
    return CoordinateOf(channel, value) ? FormatSignificant(15, value) : MissingValueText;
}

std::string TInstrumentTruck::GetChannelTextDefault(TDataChannel* channel)
{
    double value = 0.0;
    return CoordinateOf(channel, value) ? FormatValue(value) : MissingValueText;
}
