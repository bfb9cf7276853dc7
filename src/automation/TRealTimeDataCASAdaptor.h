#pragma once
// The automation interface on the D-Bus session bus: interface "Vortisan.IRealTimeDataCAS" of the object
// "/Vortisan/RealTimeDataCAS". Every method answers at once from the calls of devices/RealTimeDataCAS.h;
// a call that cannot be done gets an error reply: "Vortisan.Error.NoServer" (no enabled real-time
// server in the current project), ".NotReady" (a step is asked for or being performed), ".Refused"
// (the server refused: wrong mode, index or count), ".AnotherClient" (a run of another client is under
// way), ".Ending" (the program is ending and takes no more steps) or ".Failed" (an exception). Texts are UTF-8 on the bus; names and values become the program's
// 8-bit (Latin-1) text, a character beyond it '?'.
//
// A run belongs to the client (its unique bus name) whose call first set a value, asked for a step or
// started it. The adaptor watches that client: when it leaves the bus without Done, its run is ended as
// Done ends it, and the server is free again for the next client.
//
// Calls arrive on the GUI thread through its event loop, also while the clock performs a step and
// pumps the events; a step or a run asked for is posted and begins once the call has returned.
//
// While the program opens its first project the calls are held (HoldCalls): their replies wait, and
// LetCallsThrough carries them out in the order they came, so that a client calling as soon as the name
// appears is served by the project and not told there is none. A hold ends by itself after
// MaxHoldSeconds; calls still held when the adaptor goes are told the program is ending. A copy that
// loses the name while it holds calls tells them to call again (".NotReady"): the next call reaches the
// copy that took the name.
#include "devices/RealTimeDataCAS.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTimer;

// The object the adaptor serves: the bus hands the context of each call (who asks, where the reply
// goes) to it, so the adaptor replies with errors through it.
class TRealTimeDataCASObject : public QObject, public QDBusContext
{
    Q_OBJECT
};

class TRealTimeDataCASAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Vortisan.IRealTimeDataCAS")

public:
    static inline const QString ErrorNoServer = QStringLiteral("Vortisan.Error.NoServer");
    static inline const QString ErrorNotReady = QStringLiteral("Vortisan.Error.NotReady");
    static inline const QString ErrorRefused = QStringLiteral("Vortisan.Error.Refused");
    static inline const QString ErrorFailed = QStringLiteral("Vortisan.Error.Failed");
    static inline const QString ErrorAnotherClient = QStringLiteral("Vortisan.Error.AnotherClient");
    static inline const QString ErrorEnding = QStringLiteral("Vortisan.Error.Ending");

    // Longest hold of the calls, in seconds.
    static constexpr int MaxHoldSeconds = 20;

    explicit TRealTimeDataCASAdaptor(TRealTimeDataCASObject* host);
    ~TRealTimeDataCASAdaptor() override;

    // Holds every bus call from now on, for at most MaxHoldSeconds.
    void HoldCalls();
    // Carries out the held calls in order and answers each; later calls are carried out at once.
    void LetCallsThrough();
    // The program is ending: the held calls are told so, none is carried out; later calls are carried
    // out at once (a run is no longer begun or changed).
    void EndHeldCalls();
    // Another copy took the name while calls were held (a copy the bus started gives it up to the copy
    // the user started): the held calls and those that still reach this copy are told to call again,
    // which reaches that copy; none is carried out here. Nothing while no call is held.
    void PassHeldCallsOn();
    bool Holding() const { return HoldTimer != nullptr; }
    std::size_t HeldCallCount() const { return HeldCalls.size(); }

public Q_SLOTS:
    // In the interface's order.
    void Cancel();
    void Done();
    int GetChannelCount();
    QString GetChannelName(int index);
    QString GetChannelValue(int index);
    void SetChannelCount(int count);
    void SetChannelName(int index, const QString& name);
    void SetChannelValue(int index, const QString& value);
    void Step();
    int GetCalculationState();
    void Start();

private:
    // A bus call whose reply waits: carrying it out gives its result (none for a method without one).
    struct THeldCall
    {
        QDBusMessage Message;
        QDBusConnection Bus;
        std::function<QVariant()> CarryOut;
    };
    // While calls are held, keeps this bus call with what carries it out; true when it was held.
    bool Held(std::function<QVariant()> carryOut);
    // The error name and text of an answer that is not Done; a refused name or value (`text`) has the
    // text name the character at fault.
    static std::optional<std::pair<QString, QString>> ErrorOf(TAutomationAnswer answer, const std::string& text = {});
    // Sends the error reply of an answer that is not Done (or keeps it for the held call being carried
    // out); true when the call was done.
    bool Reply(TAutomationAnswer answer, const std::string& text = {});
    // The message of the call being carried out; nullptr outside a bus call.
    const QDBusMessage* CallMessage() const;
    QDBusConnection CallBus() const;
    // The caller's unique bus name; empty outside a bus call.
    std::string Caller() const;
    // Watches the client whose run is under way, so that its leaving the bus ends the run.
    void WatchRunOwner();
    void OwnerLeft(const QString& client);
    TRealTimeDataCASObject& Host;
    QDBusServiceWatcher* Watcher = nullptr;
    QTimer* HoldTimer = nullptr;
    // Calls are told to call again (PassHeldCallsOn).
    bool PassingOn = false;
    std::vector<THeldCall> HeldCalls;
    // The held call being carried out, and the error it met.
    const THeldCall* Replaying = nullptr;
    std::optional<std::pair<QString, QString>> ReplayError;
};
