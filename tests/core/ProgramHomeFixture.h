#pragma once
// The program's home in a temporary folder, with its settings and catalogs, as a batch run has them.
#include "project/ConfiguredHomeFixture.h"

#include "dispersion/TCatalogManager.h"

#include <memory>

namespace vortisan::test {

class ProgramHomeFixture : public ConfiguredHomeFixture
{
protected:
    void SetUp() override
    {
        ConfiguredHomeFixture::SetUp();
        Catalogs = std::make_unique<TCatalogManager>();
    }
    void TearDown() override
    {
        Catalogs.reset();
        ConfiguredHomeFixture::TearDown();
    }
    std::unique_ptr<TCatalogManager> Catalogs;
};

} // namespace vortisan::test
