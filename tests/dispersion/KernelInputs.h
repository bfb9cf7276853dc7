#pragma once
// The usual inputs of both LS kernels, and their constants from inputs the tests know to be valid; a
// refused input fails the test that asked for it.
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

// The usual input of the kernels' tests: neutral air over Zo = 0.01 m with the default ratios. A test
// copies it and sets only the fields it is about.
inline TTrajectoryInput TypicalTrajectoryInput()
{
    return {.Zc = 1.5,
            .Zo = 0.01,
            .MOLength = 100000.0,
            .TimeScaleRatio = 0.02,
            .TrackingDistance = 500.0,
            .SigmaU = 2.5,
            .SigmaV = 2.0,
            .SigmaWn = 1.25,
            .SecondRatio = 0.5};
}

inline TForwardInput TypicalForwardInput()
{
    return {.Zs = 2.0,
            .Zo = 0.01,
            .MOLength = 100000.0,
            .SigmaU = 2.5,
            .SigmaV = 2.0,
            .SigmaWn = 1.25,
            .TimeScaleRatio = 0.02,
            .SecondRatio = 0.5,
            .StopDistance = 100.0,
            .ParticleCount = 1000,
            .GroupCount = 10};
}

} // namespace vortisan::test
