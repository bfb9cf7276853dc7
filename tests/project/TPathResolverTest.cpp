// Names a project keeps relative to itself are taken from the project file's folder.
#include "project/TPathResolver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>

TEST(TPathResolverTest, ARelativeNameLiesBesideTheProjectFileAndAnAbsoluteOneStaysAsItIs)
{
    // Without a project file the working folder is meant: the name stays as it is.
    EXPECT_EQ(TPathResolver().PathOnDisc("data.dat"), "data.dat");
    EXPECT_EQ(PathFromProjectFolder(nullptr, "data.dat"), "data.dat");
    const TPathResolver resolver("/site/2026/field.vsx");
    EXPECT_EQ(resolver.ProjectFile(), "/site/2026/field.vsx");
    struct Case
    {
        const char* Stored;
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
        EXPECT_EQ(resolver.PathOnDisc(c.Stored), c.OnDisc) << c.Stored;
}

// A project file named relative to the working folder keeps its folder when the working folder changes.
TEST(TPathResolverTest, AProjectFileNamedRelativelyKeepsItsFolderWhenTheWorkingFolderChanges)
{
    QTemporaryDir first;
    QTemporaryDir second;
    const QString start = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(first.path()));
    // The working folder as the system gives it (a temporary folder may lie behind a link).
    const std::string site = QDir::currentPath().toStdString() + "/site";
    const TPathResolver resolver("site/field.vsx");
    ASSERT_TRUE(QDir::setCurrent(second.path()));
    const std::string onDisc = resolver.PathOnDisc("data.dat");
    QDir::setCurrent(start);
    EXPECT_EQ(onDisc, site + "/data.dat");
    EXPECT_EQ(resolver.ProjectFile(), site + "/field.vsx");
}
