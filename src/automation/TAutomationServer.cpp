#include "automation/TAutomationServer.h"

#include "automation/TRealTimeDataCASAdaptor.h"
#include "devices/RealTimeDataCAS.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <cctype>
#include <filesystem>

namespace {

// Longest wait for the bus to say who owns the name.
constexpr int NameOwnerAnswerMs = 2000;
// How long a copy the bus started, with nothing to serve, holds the calls for a copy the user starts.
constexpr int YieldingGraceMs = 3000;

QString DBusText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The program's path as the bus reads an Exec line: quoted when it holds anything but plain characters.
std::string ExecWord(const std::string& program)
{
    bool plain = !program.empty();
    for (const char c : program)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string("/._+-").find(c) != std::string::npos);
    if (plain)
        return program;
    std::string quoted = "'";
    for (const char c : program)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

TAutomationServer::TAutomationServer()
{
    Adaptor = new TRealTimeDataCASAdaptor(&Host);
}

TAutomationServer::~TAutomationServer()
{
    if (!Bus)
        return;
    if (NameOwned)
        Bus->unregisterService(QString::fromLatin1(ServiceName));
    if (Registered)
        Bus->unregisterObject(QString::fromLatin1(ObjectPath));
}

void TAutomationServer::HoldCalls()
{
    if (Registered)
        Adaptor->HoldCalls();
}

void TAutomationServer::LetCallsThrough()
{
    if (Yields && NameOwned && Adaptor->Holding()) {
        if (!StillOwnsName()) {
            // What the window does at the loss (it may close) waits until the opening that let the calls
            // through has returned.
            NameOwned = false;
            Adaptor->PassHeldCallsOn();
            QTimer::singleShot(0, &Host, [this] {
                if (NameLost)
                    NameLost();
            });
            return;
        }
        // A copy the bus started whose project has nothing to serve would only refuse the calls: a copy
        // the user starts at the same moment is given a little while to take the name, and the calls are
        // told to call again when it does.
        if (RealTimeDataCAS::CurrentServer() == nullptr && !GraceGiven) {
            GraceGiven = true;
            QTimer::singleShot(YieldingGraceMs, &Host, [this] { LetCallsThrough(); });
            return;
        }
    }
    Adaptor->LetCallsThrough();
}

void TAutomationServer::LoseName()
{
    if (!NameOwned)
        return;
    NameOwned = false;
    Adaptor->PassHeldCallsOn();
    if (NameLost)
        NameLost();
}

bool TAutomationServer::StillOwnsName()
{
    if (!Bus)
        return NameOwned;
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << QString::fromLatin1(ServiceName);
    // The bus answers at once; a bus that does not is no reason to refuse the calls.
    const QDBusMessage answer = Bus->call(ask, QDBus::Block, NameOwnerAnswerMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return answer.arguments().value(0).toString() == Bus->baseService();
    return answer.errorName() != QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
}

void TAutomationServer::EndHeldCalls()
{
    Adaptor->EndHeldCalls();
}

bool TAutomationServer::Start(std::string& problem, bool yields)
{
    return Start(problem, QDBusConnection::sessionBus(), yields);
}

bool TAutomationServer::Start(std::string& problem, const QDBusConnection& connection, bool yields)
{
    if (!Bus)
        Bus.emplace(connection);
    QDBusConnection& bus = *Bus;
    if (!bus.isConnected()) {
        problem = "Automation is not available: there is no session bus.";
        return false;
    }
    if (!Registered) {
        Registered = bus.registerObject(QString::fromLatin1(ObjectPath), &Host, QDBusConnection::ExportAdaptors);
        if (!Registered) {
            problem = "Automation is not available: the automation object could not be registered.";
            return false;
        }
    }
    // Only a copy that yields lets another take the name; any other copy takes it from such a copy.
    QDBusConnectionInterface* names = bus.interface();
    if (names == nullptr) {
        problem = "Automation is not available: the session bus does not answer.";
        return false;
    }
    const QString name = QString::fromLatin1(ServiceName);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = names->registerService(
        name, yields ? QDBusConnectionInterface::DontQueueService : QDBusConnectionInterface::ReplaceExistingService,
        yields ? QDBusConnectionInterface::AllowReplacement : QDBusConnectionInterface::DontAllowReplacement);
    NameOwned = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    Yields = yields;
    if (NameOwned && yields)
        QObject::connect(names, &QDBusConnectionInterface::serviceUnregistered, &Host, [this, name](const QString& lost) {
            if (lost == name)
                LoseName();
        });
    if (!NameOwned) {
        problem = "Automation is not available: another program serves Vortisan.RealTimeDataCAS.";
        return false;
    }
    return true;
}

std::string TAutomationServer::ServiceFilePath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("dbus-1/services/%1.service").arg(QString::fromLatin1(ServiceName)))
        .toStdString();
}

std::string TAutomationServer::ServiceFileText(const std::string& program)
{
    return "[D-BUS Service]\nName=" + std::string(ServiceName) + "\nExec=" + ExecWord(program) + " --automation\n";
}

bool TAutomationServer::RegisterServer(const std::string& program, std::string& problem)
{
    const QString path = DBusText(ServiceFilePath());
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        problem = "The folder of the automation service file could not be made: " +
            QFileInfo(path).absolutePath().toStdString();
        return false;
    }
    QSaveFile file(path);
    const std::string text = ServiceFileText(program);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        problem = "The automation service file could not be written: " + path.toStdString();
        return false;
    }
    return true;
}

bool TAutomationServer::UnregisterServer(std::string& problem)
{
    const QString path = DBusText(ServiceFilePath());
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        problem = "The automation service file could not be removed: " + path.toStdString();
        return false;
    }
    return true;
}

void TAutomationServer::RegisterQuietly(const std::string& program)
{
    if (program.empty())
        return;
    QFile file(DBusText(ServiceFilePath()));
    if (file.open(QIODevice::ReadOnly) && file.readAll().toStdString() == ServiceFileText(program))
        return;
    file.close();
    std::string ignored;
    RegisterServer(program, ignored);
}

std::string TAutomationServer::ProgramPath()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}
