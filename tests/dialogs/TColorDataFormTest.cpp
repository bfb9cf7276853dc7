// The area source dialog: the colour, the enabled flag and the area units act at once; a colour change
// moves the shape to another key and the pages then show that key, so OK writes into the key shown and
// Cancel puts each live edit back on the key it was made on; "Tracer" stands alone among the species.
#include "DialogFixtures.h"

#include "dialogs/TColorDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TracerIndices.h"
#include "shapes/KeyColours.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"

#include <QListWidget>
#include <QRadioButton>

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

} // namespace
