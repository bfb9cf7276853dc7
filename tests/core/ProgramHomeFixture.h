#pragma once
// The program's home in a temporary folder, with its settings and catalogs, as a batch run has them.
#include "TestApp.h"

#include "dispersion/TCatalogManager.h"
#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vortisan::test {

class ProgramHomeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        ASSERT_TRUE(Home.isValid());
        Session().Reset();
        HomePath = Home.path().toStdString() + "/";
        Configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(HomePath + "settings.ini"),
                                                         std::vector<std::string>{}, HomePath + "home/");
        Catalogs = std::make_unique<TCatalogManager>();
    }
    void TearDown() override
    {
        Catalogs.reset();
        Configuration.reset();
        Session().Reset();
    }
    QTemporaryDir Home;
    std::string HomePath;
    std::unique_ptr<TConfiguration> Configuration;
    std::unique_ptr<TCatalogManager> Catalogs;
};

} // namespace vortisan::test
