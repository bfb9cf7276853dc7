// Paths a project names relative to itself are taken from the project file's folder.
#include "platform/ShellView.h"
#include "project/ProjectPaths.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProjectPathsTest, ARelativePathLiesBesideTheProjectFileAndAnAbsoluteOneStaysAsItIs)
{
    HeadlessShellView view;
    ShellViewScope scope(view);
    // Without a project file the working folder is meant: the path stays as it is.
    EXPECT_EQ(PathFromProjectFolder("data.dat"), "data.dat");
    view.ProjectFileName = "/site/2026/field.vsx";
    struct Case
    {
        const char* Path;
        const char* OnDisc;
    };
    const Case cases[] = {
        {"data.dat", "/site/2026/data.dat"},
        {"in/data.dat", "/site/2026/in/data.dat"},
        {"../data.dat", "/site/data.dat"},
        {"./", "/site/2026/"}, // a folder keeps its closing separator
        {"out/", "/site/2026/out/"},
        {"/elsewhere/data.dat", "/elsewhere/data.dat"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathFromProjectFolder(c.Path), c.OnDisc) << c.Path;
}
