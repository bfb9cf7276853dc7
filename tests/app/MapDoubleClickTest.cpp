// A double click where a person sees an object opens that object's own dialog: on the middle of what an
// object of every kind a tool places draws (a line's beam, a path's segment, a shape's inside, a symbol; a
// sensor's glyph on its tower), on the atmosphere and on each model icon, through the main window's map.
#include "app/MainFormFixture.h"
#include "app/MapObjectsOnScreen.h"
#include "shapes/TMapShape.h"

#include <QDialog>

using namespace vortisan::test;

namespace {

class MapDoubleClickTest : public MapViewWithDialogsFixture
{};

// The dialog of the object's kind; a shape's is its colour key's.
std::string OwnDialog(TMapObject& object)
{
    const TMapObject* owner = &object;
    if (const auto* shape = dynamic_cast<const TMapShape*>(&object); shape != nullptr && shape->GetColorKey() != nullptr)
        owner = shape->GetColorKey();
    const TKindUiRecord* record = TUiRegistry::Instance().FindKind(owner->Kind);
    return record != nullptr ? record->FormName : "";
}

TEST_F(MapDoubleClickTest, ADoubleClickOnTheMiddleOfWhatEachKindDrawsOpensItsOwnDialog)
{
    TProject& project = Project();
    std::vector<TMapObject*> objects = PlaceSpreadWithEveryTool(project);
    for (TMapObject* object : AtmosphereAndModels(project))
        objects.push_back(object);
    QApplication::processEvents();
    for (TMapObject* object : objects) {
        const std::string name = object->Name;
        SCOPED_TRACE(name);
        const std::string own = OwnDialog(*object);
        EXPECT_FALSE(own.empty()) << "its kind names no dialog";
        const TPoint at = PointingAt(project, *object);
        if (at.x < 0) {
            ADD_FAILURE() << "it draws nothing";
            continue;
        }
        Trigger("SelNoneMI");
        const std::string shown = InModalDialog([&] { DoubleClickMap(QPoint(at.x, at.y)); },
                                                [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        EXPECT_EQ(shown, own) << "at (" << at.x << ", " << at.y << ")";
        QApplication::processEvents();
    }
}

} // namespace
