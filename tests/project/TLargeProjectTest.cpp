#include "../mapobjects/MapObjectFixtures.h"
#include "TestApp.h"

#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TTextBox.h"
#include "project/TProjectFile.h"

#include <QCryptographicHash>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

using namespace vortisan::test;

namespace {

class TLargeProjectTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // Labels and text boxes measure their text only where fonts exist, that is with an application:
        // the test makes its own, so that the saved widths do not depend on whether a test before it
        // in the same process made one.
        EnsureGuiApp();
        ProjectFixture::SetUp();
        std::tm t{};
        t.tm_year = 2025 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 14;
        t.tm_hour = 9;
        t.tm_min = 26;
        t.tm_sec = 53;
        Session().Program.SaveDateSource = [t] { return t; };
    }
    // Text boxes, location labels, and a cable from the project's first output into every text box.
    void Populate(int boxCount, int labelCount)
    {
        TDataChannel* source = nullptr;
        for (TMapObject* object : List().Items())
            for (TDataChannel* channel : object->GetDataBus().GetChannels())
                if (source == nullptr && channel->Mode == ChannelMode::Output)
                    source = channel;
        ASSERT_NE(source, nullptr);
        std::vector<TTextBox*> boxes;
        for (int i = 0; i < boxCount; ++i)
            boxes.push_back(new TTextBox(Project.get(), TPoint{20 + (i * 37) % 600, 20 + (i * 53) % 440}));
        for (int i = 0; i < labelCount; ++i)
            new TLocationLabel(Project.get(), TPoint{30 + (i * 41) % 580, 30 + (i * 29) % 420});
        for (TTextBox* box : boxes)
            ASSERT_NE(CreateConnector(Project.get(), source, box->GetDataBus().GetChannels().front()), nullptr);
        Project->ProcessMessages();
    }
    std::string Save()
    {
        std::ostringstream out(std::ios::binary);
        EXPECT_TRUE(WriteProjectToStream(*Project, out));
        return out.str();
    }
};

TEST_F(TLargeProjectTest, TenThousandObjectsSaveToTheBytesTheyAlwaysHad)
{
    // The digest and size are those of the same project saved, with the offscreen fonts, before the
    // channels were indexed by id and before each class declared the changes it hears (without fonts it
    // saved to ca368d26..., as it did before names, change delivery and the lists were indexed): the
    // indexes must not change a single byte of what is written. (300 numbered text boxes and cables
    // and 9,400 labels: made the old way, numbered names cost cubic time.) The project's random seed,
    // fixed here, is the status record's last field since the seed is saved: 8 bytes more, and without
    // them the bytes are the earlier ones (5,687,340 bytes, digest 1144948f...). Since files end with a
    // mark behind their objects, the format is 33 and 13 bytes follow (the byte 0, the version text
    // "2.0.9.7" with its length and NUL); with the format 32 and without them the bytes are those of
    // before (5,687,348 bytes, digest 9a599c80...).
    const int owned = List().Count();
    Project->SetRandomSeed(20250314);
    Populate(300, 9400);
    ASSERT_EQ(List().Count(), owned + 10000);
    const std::string bytes = Save();
    if (const char* dump = std::getenv("VORTISAN_DUMP_LARGE_PROJECT")) {
        std::ofstream out(dump, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const QByteArray digest = QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                       QCryptographicHash::Sha256)
                                  .toHex();
    EXPECT_EQ(bytes.size(), 5687361u);
    EXPECT_EQ(digest.toStdString(), "78b55b85126593e40944189e3b2315650ae2c79aa0798ff6326e5673ffbc8d97");
}

} // namespace
