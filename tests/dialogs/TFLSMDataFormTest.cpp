// The forward LS model's dialog: whole box sizes shown for the halves the model keeps, the hidden box
// written too, the factory values of "&Reset", and the particle number as typed.
#include "DialogFixtures.h"

#include "dialogs/TFLSMDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "dispersion/TForwardLSModel.h"

#include <QFrame>
#include <QRadioButton>

using namespace vortisan::test;

namespace {

// Runs the dialog over a TForwardLSModel that SetUp makes anew for each test. A test first gives
// the model its values, since the form shows what the model holds when it opens. It then works the
// controls through the fixture's helpers and reads the model's fields after OK or Cancel. The form
// gets the model as a pointer, so Model can still be read once a form has gone out of scope.
class TFLSMDataFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: the model below is built on its Project.
        DialogFixture::SetUp();
        Model = new TForwardLSModel(Project.get());
    }
    TForwardLSModel* Model = nullptr;
};

TEST_F(TFLSMDataFormTest, TheDialogShowsWholeBoxesAndOkStoresTheHalvesAgain)
{
    // Four different halves, so an entry tied to the wrong field shows up as a wrong number.
    Model->SetHalfBoxHeight(0.1);
    Model->SetHalfBoxWidth(0.75);
    Model->SetHalfHeightRatio(0.02);
    Model->SetHalfWidthRatio(0.04);
    TFLSMDataForm form(nullptr, Model);
    Show(&form);
    EXPECT_DOUBLE_EQ(form.FHNE->GetValue(), 0.2);
    EXPECT_EQ(form.FHNE->text(), QStringLiteral("0.20"));
    EXPECT_DOUBLE_EQ(form.FWNE->GetValue(), 1.5);
    EXPECT_DOUBLE_EQ(form.HRNE->GetValue(), 0.04);
    EXPECT_DOUBLE_EQ(form.WRNE->GetValue(), 0.08);
    // "Scaled" hides the fixed box, whose values OK still stores.
    form.CVRG->Button(1)->click();
    EXPECT_TRUE(form.FAP->isHidden());
    EXPECT_FALSE(form.VAP->isHidden());
    Press(&form, "OKButton");
    EXPECT_FALSE(Model->FixedCollectionVolume);
    // The round trip must not drift: 0.1 is shown as 0.2, and OK halves it to 0.1 again.
    EXPECT_DOUBLE_EQ(Model->HalfBoxHeight, 0.1);
    EXPECT_DOUBLE_EQ(Model->HalfBoxWidth, 0.75);
    EXPECT_DOUBLE_EQ(Model->HalfHeightRatio, 0.02);
    EXPECT_DOUBLE_EQ(Model->HalfWidthRatio, 0.04);
}

TEST_F(TFLSMDataFormTest, ResetGivesTheFactoryValuesOnOkOnly)
{
    // Each value set here differs from its factory value, so one that the reset misses fails
    // below.
    Model->SetParticleNumber(20000);
    Model->SetFixedCollectionVolume(false);
    Model->SetHalfBoxHeight(0.5);
    Model->SetHalfBoxWidth(3.0);
    Model->SetHalfHeightRatio(0.2);
    Model->SetHalfWidthRatio(0.3);
    TFLSMDataForm form(nullptr, Model);
    Show(&form);
    Press(&form, "ResetButton");
    EXPECT_EQ(Model->ParticleNumber, 20000) << "nothing reaches the model before OK";
    // The model still says false here; only the dialog has gone back to the fixed box.
    EXPECT_FALSE(form.FAP->isHidden());
    Press(&form, "OKButton");
    EXPECT_EQ(Model->ParticleNumber, 50000);
    EXPECT_TRUE(Model->FixedCollectionVolume);
    EXPECT_DOUBLE_EQ(Model->HalfBoxHeight, 0.1);
    EXPECT_DOUBLE_EQ(Model->HalfBoxWidth, 1.0);
    EXPECT_DOUBLE_EQ(Model->HalfHeightRatio, 0.05);
    EXPECT_DOUBLE_EQ(Model->HalfWidthRatio, 0.05);
}

TEST_F(TFLSMDataFormTest, ATypedParticleNumberIsStoredAsTypedAndCancelStoresNothing)
{
    {
        // The block ends the first form before a second one opens on the same model.
        TFLSMDataForm form(nullptr, Model);
        Show(&form);
        Type(&form, "PNE", QStringLiteral("12000"));
        Press(&form, "OKButton"); // the number still being typed is committed by OK
    }
    EXPECT_EQ(Model->ParticleNumber, 12000);
    TFLSMDataForm form(nullptr, Model);
    Show(&form);
    Type(&form, "PNE", QStringLiteral("30000"));
    form.RNRG->Button(1)->click();
    Press(&form, "CancelButton");
    EXPECT_EQ(Model->ParticleNumber, 12000);
    EXPECT_FALSE(Model->UsePrecalculatedRandom);
}

} // namespace
