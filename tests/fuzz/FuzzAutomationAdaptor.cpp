// The automation interface's D-Bus adaptor, driven in-process: a client connection sends method calls
// to the adaptor over a private peer-to-peer connection (no bus daemon), with arguments of any D-Bus
// type, and each reply is checked: every call is answered, an error reply carries one of the adaptor's
// error names or a standard one of D-Bus, and a call answered without error returns what the interface
// says; the names the server keeps are texts a project file keeps unchanged. The project's messages are handled after every call, so that the steps and runs asked for are
// carried out.
//
// The input is calls: a byte that picks the method (or a wrong name or interface), a byte whose low two
// bits give the number of arguments, then each argument: a type byte and its value (four or eight
// bytes for numbers, a length byte and the bytes for texts). Opcode bytes that pick no method delete,
// disable or re-create the server between calls.
#include "FuzzSession.h"

#include "automation/TAutomationServer.h"
#include "automation/TRealTimeDataCASAdaptor.h"
#include "devices/TRealTimeAutomationServer.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TTextBox.h"
#include "project/TProjectStatus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDir>
#include <QStringList>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

const QString AdaptorPath = QString::fromLatin1(TAutomationServer::ObjectPath);
const QString AdaptorInterface = QString::fromLatin1(TAutomationServer::InterfaceName);

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The adaptor served on one end of a peer-to-peer connection and a client on the other, made once.
class TPeerToPeer
{
public:
    TPeerToPeer() : Server(QStringLiteral("unix:tmpdir=") + QDir::tempPath())
    {
        Check(Server.isConnected());
        Adaptor = new TRealTimeDataCASAdaptor(&Host);
        QObject::connect(&Server, &QDBusServer::newConnection, [this](const QDBusConnection& connection) {
            ServerSide.emplace(connection);
            ServerSide->registerObject(AdaptorPath, &Host, QDBusConnection::ExportAdaptors);
        });
        Client.emplace(QDBusConnection::connectToPeer(Server.address(), QStringLiteral("fuzz-client")));
        for (int round = 0; round < 100000 && !ServerSide; ++round)
            QCoreApplication::processEvents();
        Check(Client->isConnected() && ServerSide.has_value());
    }

    // The reply to the call, the event loop running meanwhile; an invalid message when none came.
    QDBusMessage Call(const QDBusMessage& call)
    {
        QDBusPendingCall pending = Client->asyncCall(call, 20000);
        for (long round = 0; round < 20000000 && !pending.isFinished(); ++round)
            QCoreApplication::processEvents();
        return pending.isFinished() ? pending.reply() : QDBusMessage();
    }

private:
    QDBusServer Server;
    TRealTimeDataCASObject Host;
    TRealTimeDataCASAdaptor* Adaptor = nullptr;
    std::optional<QDBusConnection> ServerSide;
    std::optional<QDBusConnection> Client;
};

TPeerToPeer& Peer()
{
    static TPeerToPeer peer;
    return peer;
}

class TInput
{
public:
    explicit TInput(const std::string& bytes) : Bytes(bytes) {}
    bool Empty() const { return At >= Bytes.size(); }
    std::uint8_t Byte() { return Empty() ? 0 : static_cast<std::uint8_t>(Bytes[At++]); }
    template <class T> T Number()
    {
        T value{};
        std::array<char, sizeof(T)> raw{};
        for (char& c : raw)
            c = static_cast<char>(Byte());
        std::memcpy(&value, raw.data(), sizeof value);
        return value;
    }
    std::string Text()
    {
        const std::size_t length = std::min<std::size_t>(Byte(), Bytes.size() - std::min(At, Bytes.size()));
        std::string text = Bytes.substr(At, length);
        At += length;
        return text;
    }

private:
    const std::string& Bytes;
    std::size_t At = 0;
};

QVariant Argument(TInput& input)
{
    switch (input.Byte() % 10) {
    case 0: return QVariant::fromValue(input.Number<std::int32_t>());
    case 1: return QVariant::fromValue(input.Number<std::uint32_t>());
    case 2: return QVariant::fromValue(static_cast<qlonglong>(input.Number<std::int64_t>()));
    case 3: return QVariant::fromValue(input.Number<double>());
    case 4: return QVariant::fromValue(static_cast<bool>(input.Byte() & 1));
    case 5: return QVariant::fromValue(static_cast<uchar>(input.Byte()));
    case 6: return QVariant::fromValue(QString::fromUtf8(QByteArray::fromStdString(input.Text())));
    case 7: return QVariant::fromValue(QString::fromLatin1(QByteArray::fromStdString(input.Text())));
    case 8: return QVariant::fromValue(QStringList{QString::fromUtf8(QByteArray::fromStdString(input.Text()))});
    default: return QVariant::fromValue(QDBusVariant(QVariant::fromValue(input.Number<std::int32_t>())));
    }
}

struct TMethod
{
    const char* Name;
    // The argument types of the interface's own signature, in order (i: int32, s: text).
    const char* Arguments;
    // What a reply without error carries: nothing, an int32 or a text.
    char Answer;
};

constexpr std::array<TMethod, 11> Methods{{
    {"Cancel", "", ' '},
    {"Done", "", ' '},
    {"GetChannelCount", "", 'i'},
    {"GetChannelName", "i", 's'},
    {"GetChannelValue", "i", 's'},
    {"SetChannelCount", "i", ' '},
    {"SetChannelName", "is", ' '},
    {"SetChannelValue", "is", ' '},
    {"Step", "", ' '},
    {"GetCalculationState", "", 'i'},
    {"Start", "", ' '},
}};

bool HasSignature(const QVariantList& arguments, const char* signature)
{
    if (arguments.size() != static_cast<qsizetype>(std::strlen(signature)))
        return false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const int type = arguments[i].typeId();
        if ((signature[i] == 'i' && type != QMetaType::Int) || (signature[i] == 's' && type != QMetaType::QString))
            return false;
    }
    return true;
}

bool KnownError(const QString& name)
{
    static const QStringList known{
        TRealTimeDataCASAdaptor::ErrorNoServer,
        TRealTimeDataCASAdaptor::ErrorNotReady,
        TRealTimeDataCASAdaptor::ErrorRefused,
        TRealTimeDataCASAdaptor::ErrorFailed,
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
        QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"),
    };
    return known.contains(name);
}

TRealTimeAutomationServer* MakeServer(TProject& project)
{
    auto* server = new TRealTimeAutomationServer(&project, TPoint{50, 50});
    // Refused while a run is on: the server then has no channel to cable.
    if (!server->RealTimeSetChannelCount(2))
        return server;
    for (TMapObject* object : MapObjectList().Items())
        if (auto* box = dynamic_cast<TTextBox*>(object))
            for (TDataChannel* input : box->GetDataBus().GetChannels())
                if (input->Mode == ChannelMode::Input) {
                    server->GetDataBus().GetChannel(0)->ConnectTo(input);
                    return server;
                }
    return server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vortisan::fuzz::TFuzzSession session;
    TPeerToPeer& peer = Peer();
    TProject project(640, 480);
    project.ProjectStatus->SimulationReady = true;
    new TTextBox(&project, TPoint{200, 200});
    TRealTimeAutomationServer* server = MakeServer(project);
    const std::string bytes = vortisan::fuzz::Bytes(data, size);
    TInput input(bytes);
    for (int calls = 0; !input.Empty() && calls < 64; ++calls) {
        const std::uint8_t pick = input.Byte();
        if (pick >= 0xF0) {
            // Between calls: the server goes, is disabled or enabled, or comes back.
            if (pick == 0xF0 && server != nullptr) {
                project.DeleteObject(server, true);
                project.ProcessMessages();
                server = nullptr;
            } else if (pick == 0xF1 && server != nullptr) {
                server->SetEnabled(!server->Enabled);
            } else if (pick == 0xF2 && server == nullptr) {
                server = MakeServer(project);
            }
            continue;
        }
        const std::uint8_t method = pick % 13;
        QString name = method < Methods.size() ? QString::fromLatin1(Methods[method].Name)
                                               : QStringLiteral("NoSuchMethod");
        const QString interface = method == 12 ? QStringLiteral("Vortisan.INoSuchInterface") : AdaptorInterface;
        if (method == 12)
            name = QStringLiteral("Step");
        QVariantList arguments;
        for (int n = input.Byte() % 4; n > 0; --n)
            arguments.push_back(Argument(input));
        QDBusMessage call = QDBusMessage::createMethodCall(QString(), AdaptorPath, interface, name);
        call.setArguments(arguments);
        const QDBusMessage reply = peer.Call(call);
        Check(reply.type() == QDBusMessage::ReplyMessage || reply.type() == QDBusMessage::ErrorMessage);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            Check(KnownError(reply.errorName()));
        } else {
            // Only a call of the interface with its own signature is answered without error.
            Check(method < Methods.size() && HasSignature(arguments, Methods[method].Arguments));
            const char answer = Methods[method].Answer;
            const QVariantList out = reply.arguments();
            if (answer == ' ')
                Check(out.isEmpty());
            else
                Check(out.size() == 1 &&
                      out[0].typeId() == (answer == 'i' ? QMetaType::Int : QMetaType::QString));
            if (method == 2 && server != nullptr)
                Check(out[0].toInt() == server->RealTimeGetChannelCount());
        }
        // The names are kept as a project file keeps them (Latin-1): a save changes none.
        if (server != nullptr)
            for (const std::string& kept : server->ChannelNames)
                Check(Latin1ToUtf8(Utf8ToLatin1(kept)) == kept);
        project.ProcessMessages();
    }
    return 0;
}
