/*
 * Shows how far the two resets of the shared session reach: ResetProject() leaves the program
 * state alone, while Reset() brings its defaults back. Both tests read the state through a
 * reference taken before the reset, so a reset has to refill the state in place.
 */
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// ResetProject() relies on this: a new project's state is a value-initialised TProjectState.
static_assert(std::is_default_constructible_v<TProjectState>);
// Lets a fresh state be assigned over the old one.
static_assert(std::is_move_assignable_v<TProjectState>);

TEST(TSessionTest, OneSessionForTheWholeProgram)
{
    EXPECT_EQ(&Session(), &Session());
}

TEST(TSessionTest, ProjectResetKeepsProgramState)
{
    // The session may carry settings from earlier tests, so this one begins with a full reset.
    Session().Reset();
    TProgramState& program = Session().Program;
    program.Defaults.BackwardLSModel.ParticleNumber = 1234;
    program.Folders.ProjectFolder = "/p/";
    program.FileHistory = {"/p/a.vsx"};
    program.Sound.OnStep = false;

    Session().ResetProject();
    EXPECT_EQ(program.Defaults.BackwardLSModel.ParticleNumber, 1234);
    EXPECT_EQ(program.Folders.ProjectFolder, "/p/");
    EXPECT_EQ(program.FileHistory.size(), 1u);
    EXPECT_FALSE(program.Sound.OnStep);
}

TEST(TSessionTest, ResetRestoresTheStartState)
{
    TProgramState& program = Session().Program;
    program.Defaults.MapGrid.Spacing = 99;
    program.Defaults.FileDataDevice.ColumnDelimiter = ';';
    program.Folders.DataOutputFolder = "/o/";
    program.FileHistory = {"/p/a.vsx"};
    program.Sound.OnDone = false;

    Session().Reset();
    EXPECT_EQ(program.Defaults.MapGrid.Spacing, 20);
    EXPECT_EQ(program.Defaults.FileDataDevice.ColumnDelimiter, ' ');
    EXPECT_EQ(program.Folders.DataOutputFolder, "");
    EXPECT_TRUE(program.FileHistory.empty());
    EXPECT_TRUE(program.Sound.OnDone);
}

} // namespace
