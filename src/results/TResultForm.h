#pragma once
// The Qt side of a result window. A plot, the chart recorder or the camera keeps a handle
// (ResultWindow); the handle makes its form on first need and drives it. The form is a non-modal tool
// window of the main window (controls/ToolWindows.h), of a modal dialog while one that showed it is up,
// and frees itself when the person closes it: the handle then holds no form, which is the owner
// forgetting its window — the next Show makes a new one. A form that is kept (KeptWhenClosed) only hides,
// and the next Show shows it again. A handle asked for an image while it
// holds no form makes one hidden, so per-step images need no window on screen.
//
// Collaborators: ResultWindowService (platform) hands out handles made by ResultFormFactory, which the
// UI registers per window class. Invariant: the form never outlives its handle; a handle destroyed with
// its owner deletes the form without running the form's close step (the owner is going).
#include "platform/ResultWindowService.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class TMapObject;

class TResultForm : public QWidget
{
    Q_OBJECT
public:
    explicit TResultForm(TMapObject& owner);

    TMapObject& Owner() const { return *OwnerObject; }

    // What the handle passes on; each form overrides what it follows.
    virtual void UpdateSensorList() {}
    virtual void UpdateResults() {}
    virtual void BeginRun() {}
    virtual void EndRun() {}
    // The window's picture into an image file, also while hidden; false when it cannot be written, with
    // the reason in SaveProblem.
    virtual bool SaveImage(const std::string& path);
    std::string SaveProblem;
    // Where the window comes up when it has no bounds of its own to take: centred on the screen.
    virtual void PlaceWithoutBounds();
    // Whether the window, held by its owner's handle, only hides when the person closes it (and is shown
    // again as it was) instead of freeing itself.
    virtual bool KeptWhenClosed() const { return false; }

    // Set by the handle: the bounds at the person's close, before the form frees itself.
    std::function<void(const TWindowBounds&)> OnClosing;

protected:
    // The form's own close step while its owner lives (remembering a page and the like).
    virtual void FormClose() {}
    void closeEvent(QCloseEvent* event) override;

private:
    TMapObject* OwnerObject;
};

// The window's frame position and size.
TWindowBounds WindowBoundsOf(const QWidget& window);
// Whether bounds lie on a screen: sized, with the top-left corner and the centre both on one.
bool BoundsLieOnScreen(const TWindowBounds& bounds);

class TResultFormHandle final : public ResultWindow
{
public:
    using Maker = std::function<TResultForm*(TMapObject& owner)>;

    TResultFormHandle(TMapObject& owner, Maker maker);
    ~TResultFormHandle() override;

    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    void UpdateSensorList() override;
    void UpdateResults() override;
    void BeginRun() override;
    void EndRun() override;
    bool SaveImage(const std::string& path) override;
    std::string SaveProblem() const override;
    TWindowBounds GetBounds() const override;
    void SetBounds(const TWindowBounds& bounds) override;

    // The form while one exists (tests find controls on it), else null.
    TResultForm* Form() const { return Existing.data(); }
    // The form, made hidden when none exists; null when the maker refuses the owner.
    TResultForm* EnsureForm();

private:
    TMapObject& OwnerObject;
    Maker Make;
    QPointer<TResultForm> Existing;
    // Given by the owner or taken at the last close; the form takes them when it is made.
    TWindowBounds Last{-100, -100, 0, 0};
    bool HasBounds = false;
};

// The service factory for a form class whose constructor takes the owner.
template <class Form> ResultWindowService::Factory ResultFormFactory()
{
    return [](TMapObject& owner) -> std::unique_ptr<ResultWindow> {
        return std::make_unique<TResultFormHandle>(owner, [](TMapObject& o) -> TResultForm* { return new Form(o); });
    };
}
