#pragma once
// A test that opens, saves or runs projects as the program does: an offscreen application, a fresh
// session, and a configuration whose settings and program home lie in a temporary folder of its own,
// removed with everything written there when the test ends.
#include "TestApp.h"

#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vortisan::test {

class ConfiguredHomeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        ASSERT_TRUE(Home.isValid());
        Session().Reset();
        Folder = Home.path().toStdString() + "/";
        Configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(Folder + "settings.ini"),
                                                         std::vector<std::string>{}, Folder + "home/");
    }
    void TearDown() override
    {
        Configuration.reset();
        Session().Reset();
    }

    QTemporaryDir Home;
    std::string Folder; // the temporary folder, with a slash at its end
    std::unique_ptr<TConfiguration> Configuration;
};

} // namespace vortisan::test
