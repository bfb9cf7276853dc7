#pragma once
// Result windows: the plots, the chart recorder and the camera each show their results in a window of
// their own. The core only names the window class and keeps the handle it gets back (or null: no
// window of that class here); the UI registers one factory per window class. Tests install the
// recording service, which hands out recorded windows: every call is written to the service's log,
// images "save" without drawing, and a test reads what the objects asked of their windows.
//
// Invariant: a handle belongs to the object that created it and is dropped (closing the window) before
// that object goes; the service keeps no pointer to a handle.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TMapObject;

// A window's place on the screen, in screen pixels.
struct TWindowBounds
{
    int Left = -100;
    int Top = -100;
    int Width = 0;
    int Height = 0;
    bool operator==(const TWindowBounds&) const = default;
};

class ResultWindow
{
public:
    virtual ~ResultWindow() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // The owner's sensors (or series, or images) changed: rebuild the lists the window offers.
    virtual void UpdateSensorList() = 0;
    // New values: redraw from the owner's results.
    virtual void UpdateResults() = 0;
    virtual void BeginRun() = 0;
    virtual void EndRun() = 0;
    // Draws the window's picture into an image file (the type by the path's extension); false when
    // the file cannot be written. Works with the window hidden.
    virtual bool SaveImage(const std::string& path) = 0;
    // Why the last SaveImage failed (the system's reason where there is one); empty when it did not.
    virtual std::string SaveProblem() const { return {}; }
    virtual TWindowBounds GetBounds() const = 0;
    // Places the window; bounds that do not lie on a screen are ignored.
    virtual void SetBounds(const TWindowBounds& bounds) = 0;
};

class ResultWindowService
{
public:
    using Factory = std::function<std::unique_ptr<ResultWindow>(TMapObject& owner)>;

    virtual ~ResultWindowService() = default;
    virtual void Register(const std::string& windowClass, Factory factory) = 0;
    // A new window of the class for the owner, still hidden; null when the class has no factory.
    virtual std::unique_ptr<ResultWindow> Create(const std::string& windowClass, TMapObject& owner) = 0;
};

// One call made on a recorded window: its class, its owner, the call
// ("Create", "Show", "Hide", "UpdateSensorList", "UpdateResults", "BeginRun", "EndRun", "SaveImage",
// "SetBounds", "Destroy") and its argument (the image path; the bounds as "left,top,width,height").
struct TResultWindowCall
{
    std::string WindowClass;
    const TMapObject* Owner = nullptr;
    std::string Call;
    std::string Argument;
};

// The service without a UI: windows that only record what they were asked.
class RecordingResultWindowService : public ResultWindowService
{
public:
    void Register(const std::string&, Factory) override {}
    std::unique_ptr<ResultWindow> Create(const std::string& windowClass, TMapObject& owner) override;

    const std::vector<TResultWindowCall>& Calls() const { return *Log; }
    // The calls of one kind, in order.
    std::vector<TResultWindowCall> CallsOf(const std::string& call) const;
    void Clear() { Log->clear(); }
    // Makes every recorded SaveImage fail (a full disk, a folder gone).
    void FailImageSaves(bool fail) { *ImageSavesFail = fail; }

private:
    // Shared with the windows, which may outlive the service in a test that forgets to free them.
    std::shared_ptr<std::vector<TResultWindowCall>> Log = std::make_shared<std::vector<TResultWindowCall>>();
    std::shared_ptr<bool> ImageSavesFail = std::make_shared<bool>(false);
};

// The registry the UI uses: one factory per window class.
class RegistryResultWindowService : public ResultWindowService
{
public:
    void Register(const std::string& windowClass, Factory factory) override
    {
        Factories[windowClass] = std::move(factory);
    }
    std::unique_ptr<ResultWindow> Create(const std::string& windowClass, TMapObject& owner) override
    {
        auto found = Factories.find(windowClass);
        return found != Factories.end() && found->second ? found->second(owner) : nullptr;
    }

private:
    std::map<std::string, Factory> Factories;
};

// The result-window service in use: the one set last, else the program's own, which has no factories
// (every Create answers null and objects run without windows).
ResultWindowService& CurrentResultWindowService();
// Installs a service (not owned; it must outlive its use); nullptr goes back to the program's own.
void SetCurrentResultWindowService(ResultWindowService* service);

// Installs a service for the scope of a test or a run, and puts the former one back.
class ResultWindowServiceScope
{
public:
    explicit ResultWindowServiceScope(ResultWindowService& service);
    ~ResultWindowServiceScope();
    ResultWindowServiceScope(const ResultWindowServiceScope&) = delete;
    ResultWindowServiceScope& operator=(const ResultWindowServiceScope&) = delete;

private:
    ResultWindowService* Former;
};
