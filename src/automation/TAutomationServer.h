#pragma once
// The program as the automation server of the session bus: it owns the name "Vortisan.RealTimeDataCAS"
// and offers the real-time interface at "/Vortisan/RealTimeDataCAS". The bus can start the program for
// a client that calls while none runs: "vortisan --regserver" writes the D-Bus service file that says
// how ($XDG_DATA_HOME/dbus-1/services/Vortisan.RealTimeDataCAS.service, Exec= the program with
// "--automation"), "--unregserver" removes it, and an ordinary start rewrites it quietly when it differs.
#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>
#include <string>

#include "automation/TRealTimeDataCASAdaptor.h"

class TAutomationServer
{
public:
    static inline const char* const ServiceName = "Vortisan.RealTimeDataCAS";
    static inline const char* const ObjectPath = "/Vortisan/RealTimeDataCAS";
    static inline const char* const InterfaceName = "Vortisan.IRealTimeDataCAS";

    TAutomationServer();
    ~TAutomationServer();
    TAutomationServer(const TAutomationServer&) = delete;
    TAutomationServer& operator=(const TAutomationServer&) = delete;

    // Registers the object and asks for the name on the bus (the session bus unless another connection
    // is given). False, with the reason in the program's words, when there is no bus or another program
    // owns the name. A copy the user started takes the name from a copy the bus started for a client
    // without a project (one that yields); a copy that yields gives the name up to such a copy, and
    // NameLost tells it so.
    bool Start(std::string& problem, bool yields = false);
    bool Start(std::string& problem, const QDBusConnection& bus, bool yields = false);
    bool Started() const { return Registered; }
    bool OwnsName() const { return NameOwned; }
    // Called when the name went to another copy (one the user started).
    std::function<void()> NameLost;
    // Holds the clients' calls until the first project has opened (see the adaptor); nothing without a
    // bus. A copy that yields asks the bus before it lets them through whether it still owns the name
    // (the news that it lost it may wait behind its first project's opening): calls held by a copy that
    // has lost it are told to call again, never answered by the copy that leaves. One whose project has
    // no real-time server holds them a few seconds longer first, for a copy the user starts meanwhile.
    void HoldCalls();
    void LetCallsThrough();
    // The program is ending: the held calls are told so and none is carried out.
    void EndHeldCalls();
    std::size_t HeldCallCount() const { return Adaptor->HeldCallCount(); }

    // ---- The service file ----
    static std::string ServiceFilePath();
    // The file's text for the program at the absolute path.
    static std::string ServiceFileText(const std::string& program);
    // Writes the file for the program (its folder too); false with the reason when it cannot.
    static bool RegisterServer(const std::string& program, std::string& problem);
    // Removes the file; true when no file is left.
    static bool UnregisterServer(std::string& problem);
    // An ordinary start: writes the file only when it is missing or differs; says nothing.
    static void RegisterQuietly(const std::string& program);
    // The absolute path of the running program.
    static std::string ProgramPath();

private:
    std::optional<QDBusConnection> Bus;
    TRealTimeDataCASObject Host;
    TRealTimeDataCASAdaptor* Adaptor = nullptr;
    bool Registered = false;
    bool NameOwned = false;
    bool Yields = false;
    // The calls of a copy that yields have been held a while longer for a copy the user starts.
    bool GraceGiven = false;
    // The name went to another copy: the held calls are passed on, and NameLost is told.
    void LoseName();
    // Asks the bus (briefly) whether this copy still owns the name.
    bool StillOwnsName();
};
