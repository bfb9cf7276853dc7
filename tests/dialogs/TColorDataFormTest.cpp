// The area source dialog: the colour, the enabled flag and the area units act at once; a colour change
// moves the shape to another key and the pages then show that key, so OK writes into the key shown and
// Cancel puts each live edit back on the key it was made on; "Tracer" stands alone among the species.
#include "DialogFixtures.h"
#include "app/QuantityHelpChecklist.h"

#include "controls/TNumberEdit.h"
#include "dialogs/TColorDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TracerIndices.h"
#include "shapes/KeyColours.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"
#include "platform/DialogService.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

constexpr int OliveIndex = 0;
constexpr int GreenIndex = 1;

class TColorDataFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Paint(Olive);
        Field = new TRectangle(Project.get(), nullptr, 200, 150, 100, 100);
        Paint(Green);
        Stack = new TRectangle(Project.get(), nullptr, 400, 350, 300, 300);
        OliveSource = dynamic_cast<TSourceColor*>(Field->GetColorKey());
        GreenSource = dynamic_cast<TSourceColor*>(Stack->GetColorKey());
        ASSERT_NE(OliveSource, nullptr);
        ASSERT_NE(GreenSource, nullptr);
        OliveSource->SetName("Field");
        GreenSource->SetName("Stack");
        GreenSource->AddSpecies(CH4, 1, 5.0, 1, 2); // 5 ug/m^2/s
    }
    void Paint(uint32_t color)
    {
        Project->SetDrawingColor(TProjectStream::ColorFromFile(color));
        Project->ColorMode = ColorClass::Source;
    }
    static void Tick(TColorDataForm& form, int species, bool on)
    {
        form.SpeciesCLB->item(species)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    static bool Ticked(TColorDataForm& form, int species)
    {
        return form.SpeciesCLB->item(species)->checkState() == Qt::Checked;
    }
    TRectangle* Field = nullptr;
    TRectangle* Stack = nullptr;
    TSourceColor* OliveSource = nullptr;
    TSourceColor* GreenSource = nullptr;
};

TEST_F(TColorDataFormTest, AfterAColourChangeThePagesShowTheNewKeyAndOKWritesOnlyWhatTheyShow)
{
    {
        TColorDataForm form(nullptr, Field);
        Show(&form);
        EXPECT_EQ(form.NameEdit->text(), QStringLiteral("Field"));
        EXPECT_TRUE(Ticked(form, 0));
        Choose(&form, "ColorCB", GreenIndex);
        EXPECT_EQ(form.CurrentKey(), GreenSource);
        EXPECT_EQ(form.NameEdit->text(), QStringLiteral("Stack")) << "the pages show the new key";
        EXPECT_TRUE(Ticked(form, CH4));
        EXPECT_FALSE(Ticked(form, 0));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Source Color Data"));
        Press(&form, "OKButton");
    }
    EXPECT_EQ(Field->GetColor(), Green);
    EXPECT_EQ(GreenSource->Name, "Stack") << "the old key's name is not written into the new key";
    EXPECT_TRUE(GreenSource->EmitsSpecies(CH4));
    EXPECT_FALSE(GreenSource->EmitsSpecies(0));
    EXPECT_NEAR(GreenSource->GetEmissionRateInUnits(CH4), 5.0, 1e-12);
}

// The area Update measured stays shown at the next opening, whether the dialog closed by OK or Cancel and
// however often the angle field was committed unchanged: nothing but a change of the shapes, the grid or
// the unit makes it "T.B.D." again.
TEST_F(TColorDataFormTest, TheAreaUpdateMeasuredShowsAgainAtTheNextOpening)
{
    for (const char* close : {"OKButton", "CancelButton"}) {
        SCOPED_TRACE(close);
        QString measured;
        {
            TColorDataForm form(nullptr, Field);
            Show(&form);
            QTest::mouseClick(form.ANE, Qt::LeftButton); // the angle edit is left without a change
            Press(&form, "UASAButton");
            measured = form.ASAP->text();
            EXPECT_FALSE(measured.startsWith(QStringLiteral("T.B.D."))) << measured.toStdString();
            // Enter commits the angle field as it stands: the same angle turns nothing.
            QTest::keyClick(form.ANE, Qt::Key_Return);
            EXPECT_EQ(form.ASAP->text(), measured);
            Press(&form, close);
        }
        for (int opening = 0; opening < 2; ++opening) {
            TColorDataForm form(nullptr, Field);
            Show(&form);
            EXPECT_EQ(form.ASAP->text(), measured);
            QTest::mouseClick(form.ANE, Qt::LeftButton);
            QTest::keyClick(form.ANE, Qt::Key_Return);
            Press(&form, "OKButton");
        }
        Field->SetPosition(Field->GetMapPosition().x + 10.0, Field->GetMapPosition().y);
        TColorDataForm moved(nullptr, Field);
        Show(&moved);
        EXPECT_TRUE(moved.ASAP->text().startsWith(QStringLiteral("T.B.D."))) << "a shape moved: measure again";
        Press(&moved, "CancelButton");
    }
}

// A source whose area is not measured yet shows "T.B.D." in its Area box, and the dialog's help page says
// what that means.
TEST_F(TColorDataFormTest, AnAreaNotYetMeasuredShowsWordsItsHelpPageExplains)
{
    TColorDataForm form(nullptr, Field);
    Show(&form);
    const QString shown = form.ASAP->text().simplified();
    EXPECT_EQ(shown, QStringLiteral("T.B.D."));
    const QString page = ShownHelpPageText("IDH_AREASOURCEDATA");
    EXPECT_TRUE(page.contains(shown + QStringLiteral(" (to be determined)"))) << page.toStdString();
    Press(&form, "CancelButton");
}

TEST_F(TColorDataFormTest, CancelPutsEachLiveEditBackOnTheKeyItWasMadeOn)
{
    // A second olive shape keeps the olive source when the first one moves to green.
    Paint(Olive);
    new TRectangle(Project.get(), nullptr, 500, 450, 400, 400);
    const uint8_t oliveUnits = OliveSource->AreaUnit;
    {
        TColorDataForm form(nullptr, Field);
        Show(&form);
        Choose(&form, "EnabledCB", 0);
        EXPECT_FALSE(OliveSource->Enabled) << "the flag acts at once";
        Choose(&form, "EUCB", 3); // Ha
        Choose(&form, "ColorCB", GreenIndex);
        Choose(&form, "EnabledCB", 0);
        EXPECT_FALSE(GreenSource->Enabled);
        Press(&form, "CancelButton");
    }
    EXPECT_TRUE(OliveSource->Enabled);
    EXPECT_TRUE(GreenSource->Enabled);
    EXPECT_EQ(OliveSource->AreaUnit, oliveUnits);
    EXPECT_EQ(Field->GetColor(), Olive);
    EXPECT_EQ(Field->GetColorKey(), OliveSource);
}

TEST_F(TColorDataFormTest, TracerStandsAloneAndOKStoresTheTickedSpeciesWithTheirRates)
{
    {
        TColorDataForm form(nullptr, Field);
        Show(&form);
        EXPECT_TRUE(form.SetAllButton->isHidden()) << "one species";
        Tick(form, CH4, true);
        EXPECT_FALSE(Ticked(form, 0)) << "another species unticks the tracer";
        Tick(form, CH4, false);
        EXPECT_TRUE(Ticked(form, 0)) << "one species is always ticked";
        Tick(form, CH4, true);
        Tick(form, N2O, true);
        EXPECT_FALSE(form.SetAllButton->isHidden());
        form.PageControl->setCurrentIndex(2);
        Choose(&form, "SpeciesCB", 0); // CH4
        Choose(&form, "MUCB", 3); // g
        Choose(&form, "AUCB", 3); // /Ha
        Choose(&form, "TUCB", 3); // /hr.
        Enter(&form, "VNE", QStringLiteral("36"));
        Choose(&form, "ColorCB", 10); // the Base Map swatch snaps back
        EXPECT_EQ(Field->GetColor(), Olive);
        EXPECT_EQ(form.ColorCB->currentIndex(), OliveIndex);
        Press(&form, "OKButton");
    }
    EXPECT_FALSE(OliveSource->EmitsSpecies(0));
    EXPECT_TRUE(OliveSource->EmitsSpecies(CH4));
    EXPECT_TRUE(OliveSource->EmitsSpecies(N2O));
    // 36 g/Ha/hr = 0.036 kg / 1e4 m^2 / 3600 s = 1e-9 kg m^-2 s^-1.
    EXPECT_NEAR(OliveSource->GetEmissionRate(CH4), 1e-9, 1e-22);
    EXPECT_EQ(OliveSource->Name, "Field");
}

TEST_F(TColorDataFormTest, AnUnknownSourceHidesTheRate)
{
    TColorDataForm form(nullptr, Field);
    Show(&form);
    form.PageControl->setCurrentIndex(2);
    Control<TRadioGroup>(&form, "ModeRG")->Button(1)->click();
    EXPECT_TRUE(form.VNE->isHidden());
    EXPECT_EQ(form.MGB->title(), QStringLiteral("Output emission rate units"));
    Press(&form, "OKButton");
    EXPECT_EQ(OliveSource->GivenMode, 1);
}

// Recolouring a source's only shape leaves the source without shapes, which the program deletes once
// nothing can bring a shape back. Cancel gives the shape back to that same source, with its name,
// species, rates, output mode and area units as they were (the record writes the same bytes), however
// the dialog was opened: by a double click on the shape, by the source's own command, or built directly.
TEST_F(TColorDataFormTest, CancelAfterRecolouringTheOnlyShapeKeepsTheSameSourceWithEveryField)
{
    OliveSource->AddSpecies(N2O, 2, 7.5, 3, 3); // 7.5 mg/Ha/hr
    OliveSource->RemoveSpecies(0);
    OliveSource->SetGivenMode(1); // the green source the shape visits is measured
    OliveSource->SetAreaUnits(4);
    ASSERT_EQ(GreenSource->GivenMode, 0);
    const int32_t oliveId = OliveSource->ObjectId;
    // A source's record, without the marks of what changed since the last step report (the changes did
    // happen, and were undone).
    const auto record = [this](TSourceColor& source) {
        source.ChangeCodes.Clear();
        return Save(source);
    };
    const std::string oliveBytes = record(*OliveSource);
    const std::string greenBytes = record(*GreenSource);
    const std::size_t sources = Session().Project.AreaSources.size();

    RegistryDialogService service;
    service.Register("TColorDataForm", ShowColorDataForm);
    SetCurrentDialogService(&service);
    const std::unique_ptr<RegistryDialogService, void (*)(RegistryDialogService*)> restore(
        &service, [](RegistryDialogService*) { SetCurrentDialogService(nullptr); });
    // Recolours the shape green, back to olive and to green again, switches the green source off, and
    // cancels.
    const auto recolourAndCancel = [](QWidget* form) {
        ChooseItem(form, "ColorCB", GreenIndex);
        ChooseItem(form, "ColorCB", OliveIndex);
        ChooseItem(form, "ColorCB", GreenIndex);
        ChooseItem(form, "EnabledCB", 0);
        PressButton(form, "CancelButton");
    };
    const std::vector<std::pair<std::string, std::function<void()>>> openings = {
        {"a double click on the shape", [this] { Field->ShowPropertiesDialog(true); }},
        {"the source's own command", [this] { OliveSource->ShowPropertiesDialog(true); }},
        {"the form built directly",
         [this, &recolourAndCancel] {
             TColorDataForm form(nullptr, Field);
             Show(&form);
             recolourAndCancel(&form);
         }},
    };
    for (const auto& [how, open] : openings) {
        SCOPED_TRACE(how);
        bool shown = false;
        QTimer::singleShot(0, [&shown, &recolourAndCancel] {
            if (auto* modal = qobject_cast<TColorDataForm*>(QApplication::activeModalWidget())) {
                shown = true;
                recolourAndCancel(modal);
            }
        });
        open();
        QTest::qWait(1);
        EXPECT_TRUE(shown || how == "the form built directly");
        Project->ProcessMessages(); // a deletion the dialog's end posted
        ASSERT_TRUE(MapObjectList().Contains(OliveSource)) << "the same source";
        EXPECT_EQ(OliveSource->ObjectId, oliveId);
        EXPECT_FALSE(OliveSource->IsDeletionPending());
        EXPECT_EQ(Field->GetColorKey(), OliveSource);
        EXPECT_EQ(Field->GetColor(), Olive);
        EXPECT_EQ(OliveSource->GetShapes(), (std::vector<TMapShape*>{Field}));
        EXPECT_TRUE(record(*OliveSource) == oliveBytes) << "every field as it was";
        EXPECT_TRUE(record(*GreenSource) == greenBytes);
        EXPECT_EQ(Session().Project.AreaSources.size(), sources) << "no source made or lost";
    }
}

// OK after the same recolouring: the source that lost its only shape goes, the shape joins the green
// source; recolouring there and back keeps the very source, with its fields.
TEST_F(TColorDataFormTest, OKAfterRecolouringTheOnlyShapeDeletesTheEmptiedSourceAndThereAndBackKeepsIt)
{
    OliveSource->SetGivenMode(1);
    OliveSource->ChangeCodes.Clear();
    const std::string oliveBytes = Save(*OliveSource);
    {
        TColorDataForm form(nullptr, Field);
        Show(&form);
        Choose(&form, "ColorCB", GreenIndex);
        Choose(&form, "ColorCB", OliveIndex);
        Press(&form, "OKButton");
    }
    ASSERT_TRUE(MapObjectList().Contains(OliveSource));
    EXPECT_EQ(Field->GetColorKey(), OliveSource);
    OliveSource->ChangeCodes.Clear();
    EXPECT_TRUE(Save(*OliveSource) == oliveBytes) << "the same source with its fields";
    {
        TColorDataForm form(nullptr, Field);
        Show(&form);
        Choose(&form, "ColorCB", GreenIndex);
        Press(&form, "OKButton");
    }
    Project->ProcessMessages();
    EXPECT_FALSE(MapObjectList().Contains(OliveSource));
    EXPECT_EQ(Field->GetColorKey(), GreenSource);
    EXPECT_EQ(GreenSource->GetShapes().size(), 2u);
}

} // namespace
