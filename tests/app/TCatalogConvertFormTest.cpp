// The conversion of catalogs to text offscreen: the text of a small catalog, and catalogs or text
// files that fail named together while the others are still converted.
#include "CatalogWindowFixtures.h"

#include "app/TCatalogConvertForm.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QTest>

using namespace vortisan::test;

namespace {

class TCatalogConvertFormTest : public CatalogWindowTest
{
protected:
    TCatalogConvertFormTest() { TCatalogConvertForm::RememberedDelimiter = 0; }

    // Converts the catalogs with the chosen delimiter (0 space, 1 tab, 2 comma) into Out().
    void Convert(std::vector<const TCatalogSpecifier*> catalogs, int delimiter)
    {
        TCatalogConvertForm form(nullptr, *Manager, std::move(catalogs), Out());
        form.show();
        QTest::qWait(10);
        EXPECT_EQ(form.OutputFolder(), Out());
        form.DelimeterButtons->button(delimiter)->click();
        form.ConvertButton->click();
        EXPECT_FALSE(form.isVisible());
    }
};

TEST_F(TCatalogConvertFormTest, ATabDelimitedListingHasTheHeaderTheHeadingAndOneLinePerRecord)
{
    // A neutral catalog (L = 1e8 m): "%g" writes 1e+08; 1234567 has seven digits, so six in exponent form.
    const std::vector<TTouchdown> records = {TTouchdown(0, 12.5f, -0.25f, 0.125f), TTouchdown(0, 100.0f, 3.5f, 0.5f),
                                             TTouchdown(2, 1234567.0f, 0.001f, 2.0f)};
    WriteFile(Local() + "sLInfZ150o1000ab1.tdc", CatalogBytes(DefaultSpecifier(1000, 100000000.0), records));
    MakeManager(false);
    ASSERT_EQ(Manager->StoredCount(), 1u);
    Convert({&Manager->StoredCatalog(0)}, 1);
    EXPECT_EQ(ReadFile(Out() + "sLInfZ150o1000ab1.txt"),
              "Particle count: 1000\r\n"
              "Touchdown count: 3\r\n"
              "Time scale ratio: : 0.02\r\n"
              "Release height (Zc, m): 1.5\r\n"
              "Zo (m): 0.01\r\n"
              "L (m): : 1e+08\r\n"
              "PG Class: D\r\n"
              "Tracking distance (m): 500\r\n"
              "SigmaU/U*: 2.5\r\n"
              "SigmaV/U*: 2\r\n"
              "SigmaW_n/U*: 1.25\r\n"
              "\r\n"
              "Particle\tx(m)\ty(m)\tw/U\r\n"
              "0\t12.5\t-0.25\t0.125\r\n"
              "0\t100\t3.5\t0.5\r\n"
              "2\t1.23457e+06\t0.001\t2\r\n");
    EXPECT_TRUE(Prompts.Messages().empty());
    // The tab is chosen again the next time in this run.
    TCatalogConvertForm again(nullptr, *Manager, {}, Out());
    EXPECT_EQ(again.Delimiter(), '\t');
}

TEST_F(TCatalogConvertFormTest, FailuresAreNamedInOneMessageAndTheOthersAreStillConverted)
{
    PutCatalog(Local(), "good.tdc", DefaultSpecifier(), 3);
    PutCatalog(Local(), "blocked.tdc", DefaultSpecifier(), 3);
    MakeManager(false);
    ASSERT_EQ(Manager->StoredCount(), 2u);
    // Damaged after it was listed: a count of a billion records in a file of three.
    std::string bytes = CatalogBytes(DefaultSpecifier(), SomeRecords(3));
    const int32_t huge = 1000000000;
    std::memcpy(bytes.data() + TCatalogSpecifier::CountOffset, &huge, 4);
    WriteFile(Local() + "corrupt.tdc", bytes);
    TCatalogSpecifier corrupt = DefaultSpecifier();
    corrupt.Folder = Local();
    corrupt.FileName = "corrupt.tdc";
    // A folder where the text file of "blocked.tdc" would go.
    std::filesystem::create_directories(Out() + "blocked.txt");

    const TCatalogSpecifier* blocked = &Manager->StoredCatalog(0);
    const TCatalogSpecifier* good = &Manager->StoredCatalog(1);
    ASSERT_EQ(blocked->FileName, "blocked.tdc");
    Convert({&corrupt, blocked, good}, 2);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    const std::string message = Prompts.Messages()[0].Text;
    EXPECT_NE(message.find("corrupt.tdc: the file length does not fit its touchdown count"), std::string::npos)
        << message;
    EXPECT_NE(message.find("blocked.tdc: the text file"), std::string::npos) << message;
    EXPECT_EQ(message.find("good.tdc"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(Out() + "corrupt.txt"));
    EXPECT_EQ(ReadFile(Out() + "good.txt").substr(0, 22), "Particle count: 50000\r");
}

TEST_F(TCatalogConvertFormTest, NothingSelectedIsSaidAndTheWindowStays)
{
    MakeManager(false);
    TCatalogConvertForm form(nullptr, *Manager, {}, Out());
    form.show();
    QTest::qWait(10);
    form.ConvertButton->click();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "No catalogs are selected for conversion");
    EXPECT_TRUE(form.isVisible());
}

} // namespace
