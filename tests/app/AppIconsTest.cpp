// The icons of the window: every tool button and menu item shows one, each picture is drawn sharp at
// 1x and 2x, and the tools of the tabs can be told apart by their icons alone.
#include "MainFormFixture.h"

#include "app/AppIcons.h"
#include "app/TUiRegistry.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

#include <map>
#include <set>

using vortisan::test::MainFormFixture;

namespace {

// Share of the picture that is drawn (not transparent).
double Coverage(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return static_cast<double>(drawn) / (image.width() * image.height());
}

class AppIconsTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Form->FormActivate();
    }
    // Every item of the menu and of its submenus, the submenus' own items included.
    static void CollectItems(QMenu* menu, std::vector<QAction*>& items)
    {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            items.push_back(action);
            if (action->menu() != nullptr)
                CollectItems(action->menu(), items);
        }
    }
    // The buttons of the window itself, not those Qt adds to its own widgets.
    std::vector<QToolButton*> OwnButtons() const
    {
        std::vector<QToolButton*> buttons;
        for (QToolButton* button : Form->findChildren<QToolButton*>())
            if (!button->objectName().startsWith(QLatin1String("qt_")) &&
                qobject_cast<QTabBar*>(button->parentWidget()) == nullptr)
                buttons.push_back(button);
        return buttons;
    }
};

TEST_F(AppIconsTest, EveryToolButtonAndMenuItemShowsAnIconOrItsCheckMarkAndNoAbbreviation)
{
    const std::vector<QToolButton*> buttons = OwnButtons();
    EXPECT_GT(buttons.size(), 70u);
    for (QToolButton* button : buttons) {
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        EXPECT_TRUE(button->text().isEmpty())
            << button->objectName().toStdString() << ": " << button->text().toStdString();
    }
    std::vector<QAction*> items;
    for (QAction* top : Form->menuBar()->actions())
        if (top->menu() != nullptr)
            CollectItems(top->menu(), items);
    EXPECT_GT(items.size(), 120u);
    // An item switched on and off shows its check mark where the others show their icon.
    for (QAction* item : items)
        EXPECT_NE(item->icon().isNull(), !item->isCheckable())
            << item->objectName().toStdString() << " " << item->text().toStdString();
    // A Draw item shows the icon of its tool's button.
    EXPECT_EQ(Action("DrawThermometerMI")->icon().pixmap(20, 20).toImage(),
              Button("TemperatureSensorSB")->icon().pixmap(20, 20).toImage());
}

TEST_F(AppIconsTest, EveryIconIsDrawnSharpAtOneAndTwoTimesItsSize)
{
    const QStringList names = AppIconNames();
    EXPECT_GT(names.size(), 100);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QIcon icon = AppIcon(name);
        ASSERT_FALSE(icon.isNull());
        const QPixmap one = icon.pixmap(QSize(20, 20), 1.0);
        const QPixmap two = icon.pixmap(QSize(20, 20), 2.0);
        EXPECT_EQ(one.size(), QSize(20, 20));
        EXPECT_EQ(two.size(), QSize(40, 40)) << "drawn at the screen's own pixels";
        EXPECT_DOUBLE_EQ(two.devicePixelRatio(), 2.0);
        EXPECT_GT(Coverage(one.toImage()), 0.08) << "something to see at 1x";
        EXPECT_GT(Coverage(two.toImage()), 0.08) << "and at 2x";
        // A disabled button shows the picture greyed.
        EXPECT_NE(icon.pixmap(QSize(20, 20), QIcon::Disabled).toImage(), one.toImage());
    }
    EXPECT_TRUE(AppIcon(QStringLiteral("no such icon")).isNull());
}

TEST_F(AppIconsTest, TheToolsOfTheTabsCanBeToldApartByTheirIcons)
{
    std::map<QByteArray, std::string> seen;
    for (const TToolUiRecord& record : TUiRegistry::Instance().Tools()) {
        if (*record.Button == '\0')
            continue;
        const QImage image =
            Button(record.Button)->icon().pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
        const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        const auto [at, added] = seen.emplace(bits, record.Button);
        EXPECT_TRUE(added) << record.Button << " looks like " << at->second;
    }
}

TEST_F(AppIconsTest, TheLockAndTheUseFilesButtonsShowWhatTheyWouldDo)
{
    const QImage open = Button("LockSB")->icon().pixmap(20, 20).toImage();
    Click("LockSB");
    EXPECT_NE(Button("LockSB")->icon().pixmap(20, 20).toImage(), open);
    EXPECT_EQ(Button("LockSB")->property("Glyph").toString().toStdString(), "UNLOCK");

    QToolButton* files = Button("UseFilesSB");
    EXPECT_EQ(files->property("Glyph").toString().toStdString(), "INACTIVEFILE");
    const QImage ignore = files->icon().pixmap(20, 20).toImage();
    Form->SUFMIClick();
    EXPECT_EQ(files->property("Glyph").toString().toStdString(), "ACTIVEFILE");
    EXPECT_EQ(files->toolTip().toStdString(), "Use files");
    EXPECT_NE(files->icon().pixmap(20, 20).toImage(), ignore);
}

} // namespace
