// The backward LS model's dialog: the Catalogs page only while catalogs are used, the tracking distance
// only while the person sets it, tolerances in percent stored as fractions, and the factory settings
// that "Restore default values" brings back at once.
#include "DialogFixtures.h"

#include "dialogs/TBLSMDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "dispersion/TBackwardLSModel.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

using namespace vortisan::test;

namespace {

// Every test here gets a new backward model in the project of the dialog fixture and drives a real
// dialog on it, reading results from the model. Because the model's settings outlive a single
// model, SetUp and TearDown both put back the factory values.
class TBLSMDataFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // Reset before the model is built, so a test starts from factory values even if earlier
        // code in the same process changed the shared settings.
        TBackwardLSModel::RestoreFactoryDefaults();
        Model = new TBackwardLSModel(Project.get());
    }
    void TearDown() override
    {
        TBackwardLSModel::RestoreFactoryDefaults(); // the settings are shared by every backward model
        DialogFixture::TearDown();
    }
    TBackwardLSModel* Model = nullptr;
};

// With catalogs off, the dialog hides the catalogs page and disables both radio groups. One click
// on the check box brings the page and TDRG back without waiting for OK.
TEST_F(TBLSMDataFormTest, WithoutCatalogsTheirPageAndModesAreOffered)
{
    Model->SetUseCatalogs(false);
    // Page 1 is the catalogs page, which is not shown now, so the dialog must fall back to the
    // parameters page instead of opening on a hidden one.
    Model->SetDialogPage(1);
    TBLSMDataForm form(nullptr, Model);
    Show(&form);
    EXPECT_FALSE(form.CatalogsShown());
    EXPECT_FALSE(form.TDRG->isEnabled());
    EXPECT_FALSE(form.TDPRG->isEnabled());
    EXPECT_EQ(form.PageControl->currentWidget(), form.ParametersTabSheet);
    form.TDCatalogUseCB->click();
    EXPECT_TRUE(form.CatalogsShown());
    EXPECT_TRUE(form.TDRG->isEnabled());
}

TEST_F(TBLSMDataFormTest, TheTrackingDistanceShowsOnlyWhileThePersonSetsIt)
{
    Model->SetUserTrackingDistance(false);
    Model->SetTrackingDistance(500.0);
    {
        // The inner block destroys the dialog before the model is read, so the checks below see
        // only what OK stored.
        TBLSMDataForm form(nullptr, Model);
        Show(&form);
        EXPECT_FALSE(form.HTDNE->isEnabled());
        // The model holds 500 here, yet the field stays empty until the person takes over the
        // distance.
        EXPECT_TRUE(form.HTDNE->text().isEmpty());
        form.TDRG->Button(1)->click();
        EXPECT_TRUE(form.HTDNE->isEnabled());
        EXPECT_EQ(form.HTDNE->text(), QStringLiteral("500.00"));
        Choose(&form, "HTDCB", 1); // km
        // Typed while the unit is km, so 2 is stored as 2000 in the model.
        Enter(&form, "HTDNE", QStringLiteral("2"));
        Enter(&form, "ParticleNE", QStringLiteral("12000"));
        form.PageControl->setCurrentWidget(form.CatalogsTabSheet);
        EXPECT_TRUE(form.LNE->isVisible()) << "user-selected values are matched by every tolerance";
        // Percent in the field, a fraction in the model: 7.5 becomes 0.075. It is stored on OK
        // even though the next click hides the field.
        Enter(&form, "LNE", QStringLiteral("7.5"));
        form.StandardRB->click();
        EXPECT_FALSE(form.LNE->isVisible()) << "standardized catalogs need no Zo, L or Su/u* tolerance";
        EXPECT_TRUE(form.ZsNE->isVisible());
        Control<TRadioGroup>(&form, "RNRG")->Button(1)->click();
        Press(&form, "OKButton");
    }
    EXPECT_TRUE(Model->GetUserTrackingDistance());
    EXPECT_DOUBLE_EQ(Model->GetTrackingDistance(), 2000.0);
    EXPECT_EQ(Model->ParticleNumber, 12000);
    EXPECT_DOUBLE_EQ(Model->GetLTolerance(), 0.075);
    EXPECT_TRUE(Model->GetStandardCatalogs());
    EXPECT_TRUE(Model->UsePrecalculatedRandom);
    EXPECT_EQ(Model->DialogPage, 1);
}

TEST_F(TBLSMDataFormTest, RestoringTheDefaultsActsAtOnceAndCancelKeepsThem)
{
    // Both settings are moved off their factory values first, so that the restore has something to
    // change.
    Model->SetZcTolerance(0.2);
    Model->SetUseCatalogs(false);
    {
        TBLSMDataForm form(nullptr, Model);
        Show(&form);
        Press(&form, "RestoreButton");
        // The field shows percent: 5.0 here goes with the 0.05 read from the model after Cancel.
        // Cancel does not bring back the 0.2 set above.
        EXPECT_DOUBLE_EQ(form.ZsNE->GetValue(), 5.0);
        Press(&form, "CancelButton");
    }
    EXPECT_DOUBLE_EQ(Model->GetZcTolerance(), 0.05);
    EXPECT_TRUE(Model->GetUseCatalogs());
}

} // namespace
