// What `cmake --install` puts in place, installed as a package build does it (a staging folder in
// DESTDIR, the prefix /usr) and checked as the desktop reads it: the program runs from where it was
// installed, the desktop entry's keys are well formed and name what was installed, the icon and the
// file types are well-formed XML that match the program's own files, and the manual page is the
// program's --help.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

class InstallTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Staging = new QTemporaryDir;
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), Staging->path());
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(VORTISAN_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(VORTISAN_BUILD_DIR), QStringLiteral("--prefix"),
                       QStringLiteral("/usr")});
        install.waitForFinished(-1);
        InstallOutput = install.readAll().toStdString();
        Installed = install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete Staging;
        Staging = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(Installed) << InstallOutput; }

    static QString Path(const QString& installed) { return Staging->path() + QStringLiteral("/usr/") + installed; }
    static QByteArray Read(const QString& installed)
    {
        QFile file(Path(installed));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the installed program prints to its standard output, with its exit code.
    static QString Run(const QStringList& arguments, int& exitCode)
    {
        QProcess program;
        program.start(Path(QStringLiteral("bin/vortisan")), arguments);
        program.waitForFinished(-1);
        exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        return QString::fromUtf8(program.readAllStandardOutput());
    }
    static std::string Joined(const QStringList& list) { return list.join(QLatin1Char(' ')).toStdString(); }
    // The root element of a well-formed XML file, or an empty name with the parser's complaint.
    static QString XmlRoot(const QByteArray& bytes, QString& error)
    {
        QXmlStreamReader reader(bytes);
        QString root;
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && root.isEmpty())
                root = reader.name().toString();
        error = reader.hasError() ? reader.errorString() : QString();
        return reader.hasError() ? QString() : root;
    }

    static inline QTemporaryDir* Staging = nullptr;
    static inline bool Installed = false;
    static inline std::string InstallOutput;
};

TEST_F(InstallTest, EveryFileLiesUnderThePrefixAndTheProgramRunsFromThere)
{
    std::set<std::string> files;
    QDirIterator it(Staging->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(Staging->path()).relativeFilePath(it.next()).toStdString());
    const std::set<std::string> expected{
        "usr/bin/vortisan",
        "usr/share/applications/vortisan.desktop",
        "usr/share/doc/vortisan/changes.txt",
        "usr/share/icons/hicolor/scalable/apps/vortisan.svg",
        "usr/share/man/man1/vortisan.1",
        "usr/share/mime/packages/vortisan.xml",
    };
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("bin/vortisan"))).isExecutable());
    int exitCode = -1;
    EXPECT_EQ(Run({QStringLiteral("--version")}, exitCode).toStdString(), "Vortisan " VORTISAN_VERSION "\n");
    EXPECT_EQ(exitCode, 0);
}

// The keys a desktop entry must have and may have, as the freedesktop entry format gives them; the
// program's entry is checked key by key (no validator is at hand).
TEST_F(InstallTest, TheDesktopEntryIsWellFormedAndNamesTheProgramItsIconAndItsFileType)
{
    const QStringList lines = QString::fromUtf8(Read(QStringLiteral("share/applications/vortisan.desktop")))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front().toStdString(), "[Desktop Entry]") << "the entry's group comes first";
    const QRegularExpression keyLine(QStringLiteral("^([A-Za-z0-9-]+)(\\[[^\\]]+\\])?=(.*)$"));
    std::map<std::string, QString> keys;
    for (const QString& line : lines.mid(1)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch match = keyLine.match(line);
        ASSERT_TRUE(match.hasMatch()) << "not a key: " << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral(" =")) || line.contains(QStringLiteral("= "))) << line.toStdString();
        const bool added =
            keys.emplace((match.captured(1) + match.captured(2)).toStdString(), match.captured(3)).second;
        EXPECT_TRUE(added) << "twice: " << line.toStdString();
    }
    const QStringList known{"Type",          "Version",          "Name",
                            "GenericName",   "NoDisplay",        "Comment",
                            "Icon",          "Hidden",           "OnlyShowIn",
                            "NotShowIn",     "TryExec",          "Exec",
                            "Path",          "Terminal",         "Actions",
                            "MimeType",      "Categories",       "Keywords",
                            "StartupNotify", "StartupWMClass",   "DBusActivatable",
                            "Implements",    "SingleMainWindow", "PrefersNonDefaultGPU"};
    for (const auto& [key, value] : keys) {
        const QString plain = QString::fromStdString(key).section(QLatin1Char('['), 0, 0);
        EXPECT_TRUE(known.contains(plain) || plain.startsWith(QStringLiteral("X-"))) << "unknown key " << key;
    }
    EXPECT_EQ(keys["Type"].toStdString(), "Application");
    EXPECT_EQ(keys["Name"].toStdString(), "Vortisan");
    EXPECT_EQ(keys["Terminal"].toStdString(), "false");
    // The command is the installed program, given at most one file (it opens one project).
    const QStringList exec = keys["Exec"].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_FALSE(exec.isEmpty());
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("bin/") + exec.front())).isExecutable()) << exec.front().toStdString();
    EXPECT_EQ(Joined(exec.mid(1)), "%f");
    EXPECT_TRUE(QFileInfo::exists(
        Path(QStringLiteral("share/icons/hicolor/scalable/apps/") + keys["Icon"] + QStringLiteral(".svg"))))
        << "the icon " << keys["Icon"].toStdString() << " is in the hicolor theme";
    // Lists end with a semicolon; a category list holds a main category.
    for (const char* list : {"Categories", "MimeType", "Keywords"})
        EXPECT_TRUE(keys[list].endsWith(QLatin1Char(';'))) << list;
    const QStringList categories = keys["Categories"].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    EXPECT_TRUE(categories.contains(QStringLiteral("Science"))) << keys["Categories"].toStdString();
    // The file types it opens are the installed ones.
    const QString types = QString::fromUtf8(Read(QStringLiteral("share/mime/packages/vortisan.xml")));
    for (const QString& type : keys["MimeType"].split(QLatin1Char(';'), Qt::SkipEmptyParts))
        EXPECT_TRUE(types.contains(QStringLiteral("type=\"") + type + QLatin1Char('"'))) << type.toStdString();
}

TEST_F(InstallTest, TheFileTypesKnowProjectsByNameAndContentAndBatchFilesByName)
{
    QString error;
    const QByteArray bytes = Read(QStringLiteral("share/mime/packages/vortisan.xml"));
    ASSERT_EQ(XmlRoot(bytes, error).toStdString(), "mime-info") << error.toStdString();
    // Each type with its globs and the labels its content starts with (after a 4-byte length).
    std::map<std::string, QStringList> globs;
    std::map<std::string, QStringList> labels;
    QXmlStreamReader reader(bytes);
    std::string type;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QStringLiteral("mime-info"))
            EXPECT_EQ(reader.namespaceUri().toString().toStdString(),
                      "http://www.freedesktop.org/standards/shared-mime-info");
        else if (reader.name() == QStringLiteral("mime-type"))
            type = reader.attributes().value(QStringLiteral("type")).toString().toStdString();
        else if (reader.name() == QStringLiteral("glob"))
            globs[type].push_back(reader.attributes().value(QStringLiteral("pattern")).toString());
        else if (reader.name() == QStringLiteral("match") &&
                 reader.attributes().value(QStringLiteral("offset")) == QStringLiteral("4"))
            labels[type].push_back(reader.attributes().value(QStringLiteral("value")).toString());
    }
    EXPECT_EQ(Joined(globs["application/x-vortisan-project"]), "*.vsx *.vsp");
    EXPECT_EQ(Joined(globs["application/x-vortisan-batch"]), "*.vsq");
    // A project the program saved is known by its content.
    QFile project(QStringLiteral(VORTISAN_TEST_DATA "/new-project.vsx"));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    const QByteArray start = project.read(64);
    bool known = false;
    for (const QString& label : labels["application/x-vortisan-project"])
        known = known || start.mid(4).startsWith(label.toLatin1());
    EXPECT_TRUE(known) << "no label matches " << start.mid(4, 20).toStdString();
}

TEST_F(InstallTest, TheIconIsAWellFormedPictureInTheHicolorTheme)
{
    QString error;
    const QByteArray bytes = Read(QStringLiteral("share/icons/hicolor/scalable/apps/vortisan.svg"));
    EXPECT_EQ(XmlRoot(bytes, error).toStdString(), "svg") << error.toStdString();
    QSvgRenderer renderer(bytes);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.defaultSize().width(), renderer.defaultSize().height()) << "an application icon is square";
}

TEST_F(InstallTest, TheManualPageIsTheProgramsHelpInRoff)
{
    const QString page = QString::fromUtf8(Read(QStringLiteral("share/man/man1/vortisan.1")));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.startsWith(QStringLiteral(".TH VORTISAN 1 "))) << page.left(40).toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("\"Vortisan " VORTISAN_VERSION "\"")));
    // Only the requests of the manual macros; every section the page needs.
    QStringList sections;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('.')))
            continue;
        const QString request = line.section(QLatin1Char(' '), 0, 0);
        EXPECT_TRUE(QStringList({".TH", ".SH", ".TP", ".PP", ".B", ".br"}).contains(request)) << line.toStdString();
        if (request == QStringLiteral(".SH"))
            sections.push_back(line.mid(4));
    }
    EXPECT_EQ(Joined(sections), "NAME SYNOPSIS DESCRIPTION OPTIONS");
    // Every option of --help has its entry, its minus signs written as such.
    int exitCode = -1;
    const QString help = Run({QStringLiteral("--help")}, exitCode);
    ASSERT_EQ(exitCode, 0);
    const QRegularExpression option(QStringLiteral("^  (-[^ ,]+)"), QRegularExpression::MultilineOption);
    int options = 0;
    for (auto it = option.globalMatch(help); it.hasNext(); ++options) {
        const QString name = it.next().captured(1);
        EXPECT_TRUE(
            page.contains(QStringLiteral("\\fB") + QString(name).replace(QLatin1Char('-'), QStringLiteral("\\-"))))
            << name.toStdString();
    }
    EXPECT_GE(options, 6);
}

} // namespace
