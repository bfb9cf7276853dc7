/*
 * Provides the base window for results and the handle through which an owner drives it. The handle
 * makes the form when Show or SaveImage first needs it, places it and passes calls on; while no
 * form exists, the update and run calls do nothing. On close the form reports its bounds to the
 * handle, which gives them to the next form it makes.
 */
#include "results/TResultForm.h"

#include "controls/ToolWindows.h"
#include "controls/WindowPlacement.h"
#include "results/ResultFiles.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

TResultForm::TResultForm(TMapObject& owner)
    : QWidget(nullptr, Qt::Tool), OwnerObject(&owner)
{
    MakeToolWindow(*this);
    setAttribute(Qt::WA_DeleteOnClose);
}

bool TResultForm::SaveImage(const std::string& path)
{
    // Rendering into an image also works while the window is hidden; the white fill shows wherever
    // the window paints nothing.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    render(&image);
    return WriteImageFile(image, path, nullptr, SaveProblem);
}

void TResultForm::PlaceWithoutBounds()
{
    CentreWindow(*this);
}

void TResultForm::closeEvent(QCloseEvent* event)
{
    // The bounds are taken first, while the window still has its place, then the form's own close
    // step runs. Both also happen for a form that only hides.
    if (OnClosing)
        OnClosing(WindowBoundsOf(*this));
    FormClose();
    QWidget::closeEvent(event);
}

// The position includes the window frame but the size does not, which suits the resize and
// placement done with these bounds later.
TWindowBounds WindowBoundsOf(const QWidget& window)
{
    const QPoint corner = window.pos();
    return {corner.x(), corner.y(), window.width(), window.height()};
}

// On a single 1920 by 1080 screen, a window at 1900, 100 with width 400 is refused: its corner is
// visible, its centre at 2100 is not.
bool BoundsLieOnScreen(const TWindowBounds& bounds)
{
    if (bounds.Width <= 0 || bounds.Height <= 0)
        return false;
    const QPoint corner(bounds.Left, bounds.Top);
    const QPoint centre(bounds.Left + bounds.Width / 2, bounds.Top + bounds.Height / 2);
    return QGuiApplication::screenAt(corner) != nullptr && QGuiApplication::screenAt(centre) != nullptr;
}

// ---- The handle ------------------------------------------------------------------------------------

TResultFormHandle::TResultFormHandle(TMapObject& owner, Maker maker) : OwnerObject(owner), Make(std::move(maker))
{}

TResultFormHandle::~TResultFormHandle()
{
    // The owner is going: the form goes without its close step.
    delete Existing.data();
}

// The QPointer turns null when a closed form is deleted, which is what makes the next call build a
// new one.
TResultForm* TResultFormHandle::EnsureForm()
{
    if (Existing != nullptr)
        return Existing.data();
    TResultForm* form = Make ? Make(OwnerObject) : nullptr;
    if (form == nullptr)
        return nullptr;
    Existing = form;
    // Asked here and not in the base constructor, where a virtual call would not reach the derived
    // form's answer.
    if (form->KeptWhenClosed())
        form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Capturing this is sound because the handle's destructor deletes the form, so the callback
    // cannot outlive the handle.
    form->OnClosing = [this](const TWindowBounds& bounds) {
        Last = bounds;
        HasBounds = true;
    };
    if (HasBounds && BoundsLieOnScreen(Last)) {
        form->resize(Last.Width, Last.Height);
        PlaceWindow(*form, QPoint(Last.Left, Last.Top));
    } else
        form->PlaceWithoutBounds();
    form->UpdateSensorList();
    return form;
}

void TResultFormHandle::Show()
{
    if (TResultForm* form = EnsureForm()) {
        // Shown from a modal dialog ("View Plot"), the window takes input while the dialog stays up.
        LendToModalDialog(*form);
        form->show();
        form->raise();
        form->activateWindow();
    }
}

void TResultFormHandle::Hide()
{
    if (Existing != nullptr)
        Existing->hide();
}

bool TResultFormHandle::IsVisible() const
{
    return Existing != nullptr && Existing->isVisible();
}

void TResultFormHandle::UpdateSensorList()
{
    if (Existing != nullptr)
        Existing->UpdateSensorList();
}

void TResultFormHandle::UpdateResults()
{
    if (Existing != nullptr)
        Existing->UpdateResults();
}

// A form made later in the run is not told of its start; EnsureForm passes on only the sensor
// list.
void TResultFormHandle::BeginRun()
{
    if (Existing != nullptr)
        Existing->BeginRun();
}

void TResultFormHandle::EndRun()
{
    if (Existing != nullptr)
        Existing->EndRun();
}

bool TResultFormHandle::SaveImage(const std::string& path)
{
    TResultForm* form = EnsureForm();
    if (form == nullptr)
        return false;
    // A form made for the image alone shows the latest results before it is drawn.
    if (!form->isVisible())
        form->UpdateResults();
    return form->SaveImage(path);
}

// The reason is kept in the form, so it must be read while that form still exists.
std::string TResultFormHandle::SaveProblem() const
{
    return Existing != nullptr ? Existing->SaveProblem : std::string();
}

TWindowBounds TResultFormHandle::GetBounds() const
{
    if (Existing != nullptr)
        return WindowBoundsOf(*Existing);
    return HasBounds ? Last : TWindowBounds{};
}

// Bounds off the screen are ignored and the earlier ones stay. Without a form, accepted bounds
// wait for EnsureForm.
void TResultFormHandle::SetBounds(const TWindowBounds& bounds)
{
    if (!BoundsLieOnScreen(bounds))
        return;
    Last = bounds;
    HasBounds = true;
    if (Existing != nullptr) {
        Existing->resize(bounds.Width, bounds.Height);
        PlaceWindow(*Existing, QPoint(bounds.Left, bounds.Top));
    }
}
