#pragma once
// The constants of both LS kernels from inputs the tests know to be valid; a refused input fails the
// test that asked for it.
#include "dispersion/ForwardKernel.h"
#include "dispersion/TouchdownKernel.h"

#include <gtest/gtest.h>

namespace vortisan::test {

inline TTrajectoryConstants TrajectoryConstantsFor(const TTrajectoryInput& input)
{
    const TTrajectorySetup setup = BuildTrajectoryConstants(input);
    EXPECT_TRUE(setup.IsValid()) << TrajectoryInputStatusText(setup.Status);
    return setup.Constants;
}

inline TForwardConstants ForwardConstantsFor(const TForwardInput& input)
{
    const TForwardSetup setup = BuildForwardConstants(input);
    EXPECT_TRUE(setup.IsValid()) << TrajectoryInputStatusText(setup.Status);
    return setup.Constants;
}

} // namespace vortisan::test
