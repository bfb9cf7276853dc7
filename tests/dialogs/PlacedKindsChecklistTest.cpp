// What every kind a tool places at a press owes the user, walking the kinds of the registry (each object
// placed by its tool, its dialog opened as the user opens it): every setting its own dialog shows, set to
// another value than it had, shows so again once the project is saved and reopened; and a data logger's
// dialog lists every channel a data device puts out. A new kind is checked without anyone listing it;
// each check names the kind at fault.
#include "DialogFixtures.h"
#include "mapobjects/RecordObjects.h"
#include "project/ReopenedProject.h"

#include "app/TUiRegistry.h"

#include "devices/TDataLogger.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TDataLoggerForm.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

// The settings a dialog shows that no project keeps, as the devices were made: the input file's "Ignore
// header lines" starts off after every load (its reading skips the header lines whatever the box says),
// and the Cerex data file's cable visibility holds while the program runs, unstored.
const std::set<std::pair<std::string, std::string>> SettingsNotKept{
    {"TInputDataFile", "SkipHeaderCB"}, {"TCerexDataFile", "HDCRG0"}, {"TCerexDataFile", "HDCRG1"}};

// A control that shows a setting the user may change: a check box, a radio button, a list, a number, a
// text (but a file or folder name, which would name a file of this machine) or a count.
bool Settable(QWidget* control)
{
    if (control->objectName().isEmpty() || control->objectName().startsWith(QLatin1String("qt_")) ||
        !control->isEnabled())
        return false;
    if (auto* list = qobject_cast<QComboBox*>(control))
        return list->count() > 1 && !list->isEditable();
    if (auto* radio = qobject_cast<QRadioButton*>(control))
        return !radio->isChecked();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return !edit->isReadOnly() && !edit->property("VortisanPath").toBool();
    return qobject_cast<QCheckBox*>(control) != nullptr || qobject_cast<QSpinBox*>(control) != nullptr ||
        qobject_cast<QPlainTextEdit*>(control) != nullptr;
}

// The setting the control shows; empty for a control that shows none.
std::string SettingShown(QWidget* control)
{
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked() ? "checked" : "not checked";
    if (auto* radio = qobject_cast<QRadioButton*>(control))
        return radio->isChecked() ? "chosen" : "not chosen";
    if (auto* list = qobject_cast<QComboBox*>(control))
        return "\"" + list->currentText().toStdString() + "\"";
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return "\"" + edit->text().toStdString() + "\"";
    if (auto* count = qobject_cast<QSpinBox*>(control))
        return std::to_string(count->value());
    if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        return "\"" + text->toPlainText().toStdString() + "\"";
    return {};
}

// Every setting the dialog shows, by the name of its control.
std::map<std::string, std::string> SettingsShown(QWidget* dialog)
{
    std::map<std::string, std::string> shown;
    for (QWidget* control : dialog->findChildren<QWidget*>())
        if (!control->objectName().isEmpty() && !control->objectName().startsWith(QLatin1String("qt_")))
            if (const std::string setting = SettingShown(control); !setting.empty())
                shown[control->objectName().toStdString()] = setting;
    return shown;
}

// Gives the control another value than it shows, as the user does: a click, the next item of a list, a
// number one greater (or smaller, at its upper bound) entered, a text with a character more.
void ChangeSetting(QWidget* control)
{
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        const int item = (list->currentIndex() + 1) % list->count();
        list->setCurrentIndex(item);
        Q_EMIT list->activated(item);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->click();
    } else if (auto* number = qobject_cast<TNumberEdit*>(control)) {
        const double value = number->GetValue();
        const double next = number->HasMaxValue() && value + 1.0 > number->MaxValue() ? value - 1.0 : value + 1.0;
        number->selectAll();
        QTest::keyClicks(number, QString::number(next));
        QTest::keyClick(number, Qt::Key_Return);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
        QTest::keyClicks(edit, edit->text() + QStringLiteral("2"));
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (auto* count = qobject_cast<QSpinBox*>(control)) {
        count->setValue(count->value() < count->maximum() ? count->value() + 1 : count->value() - 1);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        text->setPlainText(text->toPlainText() + QStringLiteral("2"));
    }
    QTest::qWait(1);
}

class PlacedKindsChecklistTest : public RegisteredDialogFixture
{
protected:
    // One object of each record, placed by its tool at a point of its own, with its record.
    std::vector<std::pair<const TKindRecord*, TMapObject*>> PlaceEach(const std::vector<const TKindRecord*>& records)
    {
        std::vector<std::pair<const TKindRecord*, TMapObject*>> objects;
        int place = 0;
        for (const TKindRecord* record : records) {
            TMapObject* object =
                PlaceAtPress(*record, Project.get(), TPoint{60 + 70 * (place % 8), 80 + 120 * (place / 8)});
            ++place;
            EXPECT_NE(object, nullptr) << record->ClassName;
            if (object != nullptr)
                objects.emplace_back(record, object);
        }
        return objects;
    }
    // The kinds placed at a press whose dialog is their own: not the platform dialog the instruments
    // share, nor the sensors' shared one (their settings are the platforms' and sensors' own checks).
    static std::vector<const TKindRecord*> KindsWithADialogOfTheirOwn()
    {
        std::vector<const TKindRecord*> records;
        for (const TKindRecord* record : RecordsPlacedAtPress()) {
            const TKindUiRecord* dialog = TUiRegistry::Instance().FindKind(KindCode(record->Kind));
            const std::string form = dialog != nullptr ? dialog->FormName : record->FormName;
            if (!form.empty() && form != "TInstrumentPlatformDataForm" && form != "TSensorDataForm")
                records.push_back(record);
        }
        return records;
    }
    // Opens the object's dialog as the user does, lets `act` work in it, and closes what it left open by
    // Cancel; false when no dialog opened.
    static bool InDialog(TMapObject& object, const std::function<void(QDialog&)>& act)
    {
        bool opened = false;
        QTimer::singleShot(0, [&opened, &act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            opened = true;
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        object.ShowPropertiesDialog(true);
        return opened;
    }
    // Changes every setting the object's dialog shows and presses OK; when OK refuses what it was given
    // all at once, one setting at a time (a setting OK refuses alone is left as it was).
    static void ChangeEverySetting(TMapObject& object)
    {
        std::vector<std::string> names;
        bool refused = false;
        InDialog(object, [&names, &refused](QDialog& dialog) {
            for (QWidget* control : dialog.findChildren<QWidget*>())
                if (Settable(control)) {
                    names.push_back(control->objectName().toStdString());
                    ChangeSetting(control);
                }
            PressButton(&dialog, "OKButton");
            refused = dialog.isVisible();
        });
        if (!refused)
            return;
        for (const std::string& name : names)
            InDialog(object, [&name](QDialog& dialog) {
                auto* control = dialog.findChild<QWidget*>(QString::fromStdString(name));
                if (control == nullptr || !Settable(control))
                    return;
                ChangeSetting(control);
                PressButton(&dialog, "OKButton");
            });
    }
    static std::map<std::string, std::string> SettingsShownBy(TMapObject& object)
    {
        std::map<std::string, std::string> shown;
        InDialog(object, [&shown](QDialog& dialog) { shown = SettingsShown(&dialog); });
        return shown;
    }
};

TEST_F(PlacedKindsChecklistTest, ADataLoggersDialogListsEveryChannelEveryDataDevicePutsOut)
{
    const auto devices = PlaceEach(RecordsPlacedAtPress(FamilyCode::DataDevice));
    auto* logger = new TDataLogger(Project.get(), TPoint{400, 400});
    TDataLoggerForm form(nullptr, logger);
    Show(&form);
    int outputs = 0;
    for (const auto& [record, device] : devices) {
        std::set<const TDataChannel*> listed;
        TChannelTreeModel* model = form.DataModel;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex top = model->index(r, 0);
            if (TChannelTreeModel::ObjectAt(top) == device)
                for (int c = 0; c < model->rowCount(top); ++c)
                    listed.insert(TChannelTreeModel::ChannelAt(model->index(c, 0, top)));
        }
        for (const TDataChannel* channel : device->GetDataBus().GetChannels()) {
            if (channel->Mode != ChannelMode::Output)
                continue;
            ++outputs;
            EXPECT_EQ(listed.count(channel), 1u)
                << record->ClassName << " puts out \"" << channel->Label
                << "\", which a data logger's dialog does not list among its available data";
        }
    }
    EXPECT_GT(outputs, 0) << "no device put anything out";
    Press(&form, "CancelButton");
}

TEST_F(PlacedKindsChecklistTest, EverySettingOfEveryKindPlacedAtAPressSurvivesASaveAndReopen)
{
    const std::vector<const TKindRecord*> records = KindsWithADialogOfTheirOwn();
    ASSERT_GE(records.size(), 12u);
    const auto objects = PlaceEach(records);
    std::map<int32_t, std::map<std::string, std::string>> placed;
    for (const auto& [record, object] : objects) {
        placed[object->ObjectId] = SettingsShownBy(*object);
        ChangeEverySetting(*object);
    }
    // What the dialogs show once every object is changed (some settings are the program's, which several
    // dialogs share).
    std::map<int32_t, std::pair<const TKindRecord*, std::map<std::string, std::string>>> changed;
    for (const auto& [record, object] : objects) {
        changed[object->ObjectId] = {record, SettingsShownBy(*object)};
        EXPECT_NE(changed[object->ObjectId].second, placed[object->ObjectId])
            << record->ClassName << "'s dialog let no setting be changed";
    }
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen(Project));
    for (const auto& [id, shown] : changed) {
        const auto& [record, settings] = shown;
        TMapObject* object = FindMapObjectById(id);
        ASSERT_NE(object, nullptr) << record->ClassName << " is not in the project reopened";
        const std::map<std::string, std::string> after = SettingsShownBy(*object);
        for (const auto& [control, setting] : settings) {
            if (SettingsNotKept.count({record->ClassName, control}) != 0)
                continue;
            const auto found = after.find(control);
            EXPECT_EQ(found != after.end() ? found->second : "nothing", setting)
                << record->ClassName << "'s " << control
                << " shows another setting once the project is saved and reopened";
        }
    }
}

} // namespace
