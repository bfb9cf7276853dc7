// The main window's tool windows: the object list, the magnifying glass and the map overview with their
// View items and buttons, and the information panel over the map. The core reaches them through the
// shell view.
#include "app/TMainForm.h"

#include "app/TCatalogGeneratorForm.h"
#include "app/TCatalogManagerForm.h"
#include "app/TGraphicsScrollBox.h"
#include "controls/TInfoPanel.h"
#include "app/TMagnifierForm.h"
#include "app/TObjectListForm.h"
#include "app/TOverviewForm.h"
#include "app/TProjectView.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/TGroundSurface.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"

#include <QAction>
#include <QToolButton>

namespace {

QColor FromWindowsColor(uint32_t color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

} // namespace

// ---- Construction and the end -----------------------------------------------------------------------

void TMainForm::BuildInfoPanel()
{
    InfoPanel = new TInfoPanel(centralWidget());
    // The objects give points of the map control; the panel stays inside the map's visible part.
    InfoPanel->MapToParent = [this](QPoint point) { return View->mapTo(centralWidget(), point); };
    InfoPanel->MapArea = [this] { return MapClientArea(); };
}

QRect TMainForm::MapClientArea() const
{
    if (ProjectScrollBox == nullptr)
        return {};
    const QWidget* viewport = ProjectScrollBox->viewport();
    if (viewport->isVisible())
        return QRect(viewport->mapTo(centralWidget(), QPoint(0, 0)), viewport->size());
    // Before the window is shown the viewport has not been laid out: the box less its frame.
    const int frame = ProjectScrollBox->frameWidth();
    return ProjectScrollBox->geometry().adjusted(frame, frame, -frame, -frame);
}

QRect TMainForm::MapAreaOnScreen() const
{
    if (ProjectScrollBox == nullptr)
        return {};
    return QRect(ProjectScrollBox->mapToGlobal(QPoint(0, 0)), ProjectScrollBox->size());
}

TMagnifierForm* TMainForm::GetMagnifierForm() const
{
    return MagnifierForm;
}

TOverviewForm* TMainForm::GetOverviewForm() const
{
    return OverviewForm;
}

void TMainForm::CloseToolWindows()
{
    // The windows go before the project and the window they report to.
    if (TObjectListForm* list = TObjectListForm::Instance()) {
        list->ShownChanged = nullptr;
        delete list;
    }
    if (MagnifierForm != nullptr) {
        MagnifierForm->Closed = nullptr;
        delete MagnifierForm.data();
    }
    CloseOverview();
    // The catalog windows show the catalog manager's lists: they go before it.
    TCatalogManagerForm::CloseManagerForm();
    delete CatalogGeneratorForm.data();
}

// ---- The catalog windows ------------------------------------------------------------------------------

void TMainForm::CatalogsMenuItemClick()
{
    if (TCatalogManager* catalogs = CurrentCatalogManager())
        catalogs->ShowManagerForm(TCatalogManager::MenuMode);
}

TCatalogGeneratorForm* TMainForm::GetCatalogGeneratorForm() const
{
    return CatalogGeneratorForm.data();
}

void TMainForm::TDGMIClick()
{
    // The window starts in the local catalog folder; the process's working folder stays as it is.
    if (CatalogGeneratorForm == nullptr)
        CatalogGeneratorForm = new TCatalogGeneratorForm(Configuration.CatalogsFolder, this);
    CatalogGeneratorForm->setWindowState(CatalogGeneratorForm->windowState() & ~Qt::WindowMinimized);
    CatalogGeneratorForm->show();
    CatalogGeneratorForm->raise();
    CatalogGeneratorForm->activateWindow();
}

// ---- The View items and their buttons ---------------------------------------------------------------

void TMainForm::VOLMIClick()
{
    const bool show = IsMenuItemChecked("VOLMI");
    SetToolWindowButton("ObjectListSB", show);
    ShowObjectListForm(show);
}

void TMainForm::ShowObjectListForm(bool show)
{
    TObjectListForm* form = TObjectListForm::Instance();
    if (!show) {
        if (form != nullptr)
            form->close();
        return;
    }
    if (form == nullptr) {
        form = new TObjectListForm(this);
        form->MapArea = [this] { return MapAreaOnScreen(); };
        form->ShownChanged = [this](bool shown) {
            SetMenuItemChecked("VOLMI", shown);
            SetToolWindowButton("ObjectListSB", shown);
        };
    }
    form->show();
    form->raise();
}

void TMainForm::VMMIClick()
{
    const bool show = IsMenuItemChecked("VMMI");
    SetToolWindowButton("MagnifierSB", show);
    if (!show) {
        if (MagnifierForm != nullptr)
            MagnifierForm->close();
        return;
    }
    if (MagnifierForm == nullptr) {
        const QColor colour = Project != nullptr && Project->MapSurface != nullptr
            ? FromWindowsColor(Project->MapSurface->GetMapColor())
            : palette().color(QPalette::Window);
        MagnifierForm = new TMagnifierForm(this, colour);
        MagnifierForm->MapArea = [this] { return MapAreaOnScreen(); };
        MagnifierForm->MouseTarget = View;
        MagnifierForm->CloseCommand = [this] {
            if (auto* item = findChild<QAction*>(QStringLiteral("VMMI")); item != nullptr && item->isChecked())
                item->trigger();
        };
        MagnifierForm->Closed = [this] {
            SetMenuItemChecked("VMMI", false);
            SetToolWindowButton("MagnifierSB", false);
        };
    }
    MagnifierForm->show();
}

void TMainForm::VPOFMIClick()
{
    const bool show = IsMenuItemChecked("VPOFMI");
    SetToolWindowButton("ShowOverviewSB", show);
    ShowOverview(show);
}

void TMainForm::ShowOverview(bool show)
{
    if (OverviewForm != nullptr && (!show || OverviewForm->GetProject() != Project))
        CloseOverview();
    if (!show || Project == nullptr || OverviewForm != nullptr)
        return;
    OverviewForm = new TOverviewForm(this, Project);
    OverviewForm->MapArea = [this] { return MapAreaOnScreen(); };
    OverviewForm->ViewItemUnchecked = [this] {
        SetMenuItemChecked("VPOFMI", false);
        SetToolWindowButton("ShowOverviewSB", false);
    };
    OverviewForm->show();
}

void TMainForm::CloseOverview()
{
    if (OverviewForm == nullptr)
        return;
    TOverviewForm* form = OverviewForm;
    OverviewForm = nullptr;
    // Freed at once: a window that waited for the event loop would still hold the project.
    form->close();
    delete form;
}

// ---- Shell view: the object list --------------------------------------------------------------------

void TMainForm::ClearObjectLists()
{
    if (TObjectListForm* form = TObjectListForm::Instance())
        form->ClearObjectLists();
}

void TMainForm::AddOrRemoveListedObject(TMapObject* object, bool add)
{
    if (TObjectListForm* form = TObjectListForm::Instance())
        form->AddOrRemoveListedObject(object, add);
}

void TMainForm::RenameListedObject(TMapObject* object)
{
    if (TObjectListForm* form = TObjectListForm::Instance())
        form->RenameListedObject(object);
}

void TMainForm::SelectListedObject(TMapObject* object)
{
    if (TObjectListForm* form = TObjectListForm::Instance())
        form->SelectListedObject(object);
}

bool TMainForm::ObjectListExists() const
{
    return TObjectListForm::Instance() != nullptr;
}

void TMainForm::ForgetObject(TMapObject* object)
{
    TInfoPanel::ForgetObjectEverywhere(object);
    if (TObjectListForm* form = TObjectListForm::Instance())
        form->AddOrRemoveListedObject(object, false);
}

// ---- Shell view: the information panel --------------------------------------------------------------

void TMainForm::ShowObjectInfo(TMapObject* object, int x, int y)
{
    InfoPanel->ShowObjectInfo(object, QPoint(x, y));
}

void TMainForm::UpdateInfo()
{
    InfoPanel->UpdateInfo();
}

bool TMainForm::InfoPanelVisible() const
{
    return InfoPanel != nullptr && !InfoPanel->isHidden();
}

TMapObject* TMainForm::InfoPanelObject() const
{
    return InfoPanel != nullptr ? InfoPanel->ShownObject() : nullptr;
}

void TMainForm::HideInfoPanel()
{
    if (InfoPanel != nullptr)
        InfoPanel->hide();
}

// ---- Shell view: the overview and the magnifier ---------------------------------------------------------

void TMainForm::UpdateOverviewRect()
{
    if (OverviewForm != nullptr)
        OverviewForm->UpdateViewRect();
}

void TMainForm::RepaintOverview()
{
    if (OverviewForm != nullptr)
        OverviewForm->RepaintMap();
}

void TMainForm::UpdateMagnifier(int x, int y)
{
    if (MagnifierForm != nullptr && Project != nullptr)
        MagnifierForm->UpdateView(Project->MapBitmap, QPoint(x, y));
}

void TMainForm::ClearMagnifier()
{
    if (MagnifierForm != nullptr)
        MagnifierForm->ClearView();
}
