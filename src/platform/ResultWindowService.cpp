/*
 * Keeps one pointer, shared by the whole program, to the service that supplies result windows, and
 * implements the windows that log calls instead of drawing. Each recorded window appends to a log
 * it shares with the service that made it, so its entries can still be read there once the window
 * is gone. The setter and the scope class change the same pointer, so nested scopes must end in
 * reverse order of their creation.
 */
#include "platform/ResultWindowService.h"

#include <utility>

namespace {

ResultWindowService* InstalledResultWindows = nullptr;

class RecordedResultWindow : public ResultWindow
{
public:
    RecordedResultWindow(std::string windowClass, const TMapObject& owner,
                         std::shared_ptr<std::vector<TResultWindowCall>> log, std::shared_ptr<bool> imageSavesFail)
        : WindowClass(std::move(windowClass))
        , Owner(&owner)
        , Log(std::move(log))
        , ImageSavesFail(std::move(imageSavesFail))
    {
        Record("Create");
    }
    // The body runs before the members are destroyed, so the log and the class name are still
    // there to record from.
    ~RecordedResultWindow() override { Record("Destroy"); }

    void Show() override
    {
        Visible = true;
        Record("Show");
    }
    void Hide() override
    {
        Visible = false;
        Record("Hide");
    }
    bool IsVisible() const override { return Visible; }
    void UpdateSensorList() override { Record("UpdateSensorList"); }
    void UpdateResults() override { Record("UpdateResults"); }
    void BeginRun() override { Record("BeginRun"); }
    void EndRun() override { Record("EndRun"); }
    bool SaveImage(const std::string& path) override
    {
        Record("SaveImage", path);
        // The flag is read at each call, so changing it on the service also affects windows
        // already handed out.
        return !*ImageSavesFail;
    }
    std::string SaveProblem() const override { return *ImageSavesFail ? "No space left on device" : std::string(); }
    TWindowBounds GetBounds() const override { return Bounds; }
    void SetBounds(const TWindowBounds& bounds) override
    {
        Bounds = bounds;
        Record("SetBounds", std::to_string(bounds.Left) + "," + std::to_string(bounds.Top) + "," +
                                std::to_string(bounds.Width) + "," + std::to_string(bounds.Height));
    }

private:
    void Record(const char* call, std::string argument = {})
    {
        Log->push_back({WindowClass, Owner, call, std::move(argument)});
    }

    std::string WindowClass;
    // Only identifies the owner in log entries; nothing here reads through it.
    const TMapObject* Owner;
    std::shared_ptr<std::vector<TResultWindowCall>> Log;
    std::shared_ptr<bool> ImageSavesFail;
    bool Visible = false;
    TWindowBounds Bounds;
};

} // namespace

std::unique_ptr<ResultWindow> RecordingResultWindowService::Create(const std::string& windowClass, TMapObject& owner)
{
    return std::make_unique<RecordedResultWindow>(windowClass, owner, Log, ImageSavesFail);
}

std::vector<TResultWindowCall> RecordingResultWindowService::CallsOf(const std::string& call) const
{
    // Entries are copied, so the result survives a later Clear(), unlike the reference from
    // Calls().
    std::vector<TResultWindowCall> found;
    for (const TResultWindowCall& entry : *Log)
        if (entry.Call == call)
            found.push_back(entry);
    return found;
}

ResultWindowService& CurrentResultWindowService()
{
    // Without an installed service no window class has a factory: objects run without windows.
    static RegistryResultWindowService ownService;
    // Chosen anew at each call: a reference kept from earlier does not follow a later change of
    // service.
    return InstalledResultWindows != nullptr ? *InstalledResultWindows : ownService;
}

void SetCurrentResultWindowService(ResultWindowService* service)
{
    InstalledResultWindows = service;
}

ResultWindowServiceScope::ResultWindowServiceScope(ResultWindowService& service) : Former(InstalledResultWindows)
{
    InstalledResultWindows = &service;
}

ResultWindowServiceScope::~ResultWindowServiceScope()
{
    // Also undoes any SetCurrentResultWindowService call made during the scope; a null Former
    // brings back the program's own service.
    InstalledResultWindows = Former;
}
