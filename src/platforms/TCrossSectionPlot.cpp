/*
 * Makes the vertical plot of the base class placeable by the user, adding its own name, menu item,
 * icon and sensor label. The platform, the window and most of the behaviour come from
 * TVerticalPlot, so nearly every method calls the base version first and then adds its part. A
 * shared count of copies is kept with the session's project and stored with each plot.
 */
#include "platforms/TCrossSectionPlot.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/TPopupMenu.h"
#include "platforms/TSectionPlatform.h"
#include "project/TSession.h"

#include <QPainter>

namespace {

int32_t& CrossSectionCopies()
{
    return Session().Project.KindStates.Of<TKindNumber<TCrossSectionPlot>>().Value;
}

} // namespace

void TCrossSectionPlot::SetIdentity()
{
    Kind = KindCode(TKind::CrossSectionPlot);
    BaseName = "Cross-section Plot";
}

TCrossSectionPlot::TCrossSectionPlot(TProject* project, TPoint start, TPoint end) : TVerticalPlot(project, start, end)
{
    // This has to precede UniqueObjectName, which builds the name from BaseName.
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    AddToProject(true);
}

TCrossSectionPlot::TCrossSectionPlot(const TCrossSectionPlot& source) : TVerticalPlot(source)
{
    SetIdentity();
    // Unlike the constructor for new plots, this one raises the shared count and gives no new name
    // itself.
    ++CrossSectionCopies();
    AddToProject(false);
}

TCrossSectionPlot::TCrossSectionPlot(TProject* project, TLegacyStream& legacy) : TVerticalPlot(project, legacy)
{
    SetIdentity();
    legacy.ReadInt32(CrossSectionCopies());
    AddLoadedToProject();
}

TCrossSectionPlot::TCrossSectionPlot(TProject* project, TProjectStream& stream) : TVerticalPlot(project, stream)
{
    SetIdentity();
    stream.SetClassID(TCrossSectionPlot::ClassID);
    stream.ReadInt32Default(0, CrossSectionCopies(), CrossSectionCopies());
    AddLoadedToProject();
}

TCrossSectionPlot::~TCrossSectionPlot() = default;

TMapObject* TCrossSectionPlot::Clone() const
{
    return new TCrossSectionPlot(*this);
}

void TCrossSectionPlot::Write(TProjectStream& stream) const
{
    TVerticalPlot::Write(stream);
    // Field numbers start again at 0 in each class's block, so the block is selected after the
    // base class has written its own; the reading constructor does the same.
    stream.SetClassID(TCrossSectionPlot::ClassID);
    stream.WriteInt32(0, CrossSectionCopies());
}

void TCrossSectionPlot::BuildPopupMenu()
{
    TVerticalPlot::BuildPopupMenu();
    AddPopupMenuItem(SeparatorItem, true);
    // The platform is checked as well as its sensors, so a plot without one shows the item
    // disabled.
    AddPopupMenuItem(ViewPlotItem, Platform != nullptr && Platform->GetSensorCount() > 0);
}

void TCrossSectionPlot::OnPopupCommand(const TPopupMenuItem& item)
{
    TVerticalPlot::OnPopupCommand(item);
    if (item.Caption.find("View Plot") != std::string::npos)
        ShowPlotWindow();
}

bool TCrossSectionPlot::IsVisibleInCurrentMode() const
{
    return TVerticalPlot::IsVisibleInCurrentMode() || SensorToolOn(*this);
}

template <> TChangeInterest HeardChangesOf<TCrossSectionPlot>()
{
    // Nothing is added to the base class's interest, so the SensorsChanged code used in
    // ObjectChanged has to be among the codes heard there.
    TChangeInterest heard = HeardChangesOf<TVerticalPlot>();
    return heard;
}

void TCrossSectionPlot::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TVerticalPlot::ObjectChanged(sender, code);
    // The null test comes first because Platform may be null too, and two nulls would otherwise
    // compare equal.
    if (sender != nullptr && sender == Platform && code == TSensorPlatform::SensorsChanged)
        LabelText = Platform->GetSensorLabel();
}

void TCrossSectionPlot::DrawIcon(QPainter* canvas, const TRect& rect)
{
    DrawNestedRectangles(canvas, rect, {1, 4, 7});
}
