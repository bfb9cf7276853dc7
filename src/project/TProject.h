#pragma once
// The current project: the container of all map objects and the map they are drawn on. It owns every
// map object through the object list, builds a new project with its owned objects, deletes objects at
// safe points (never while the victim's code runs), keeps the selection count and the modified state,
// orders objects within their layers, copies and pastes, and handles the messages that objects post and
// send to the project window.
//
// The window itself is the main window's business: the project talks to it through the ShellView, asks
// questions through the Prompter, and its posted messages wait in its own queue until the EventPump
// drains it.
#include "mapobjects/TCanvas.h"
#include "mapobjects/Units.h"
#include "platform/TMessageQueue.h"
#include "platform/TPopupMenu.h"
#include "project/TMapInput.h"
#include "project/TPathResolver.h"
#include "project/TProjectFile.h"
#include "project/TRubberMark.h"

#include <QColor>
#include <QImage>
#include <QRegion>

#include <array>
#include <memory>
#include <cstdint>
#include <iosfwd>
#include <functional>
#include <string>
#include <vector>

class TMapObject;
class TProjectStatus;
class TClock;
class TGroundSurface;
class TMapGrid;
class TCompass;
class TRotationPoint;
class TAtmosphere;
class ShellView;
class TLegacyStream;
class TProjectImage;
struct TComparableObjects;

class TProject
{
public:
    // Where a new project's random seed comes from; the default reads the current time.
    using SeedSource = std::function<uint32_t()>;

    // A new project with its owned objects. The map is at least 800 x 600 pixels.
    TProject(int width, int height);
    // Opens a project: builds a project from a stream positioned just after the project-type
    // label (TProjectFile.cpp). Afterwards LoadOK tells whether every part was read; when it is false
    // the caller deletes the project, which frees whatever was read. `fileName` is the file the stream
    // reads (empty for none): the objects read find the files they name beside it.
    explicit TProject(std::istream& stream, const std::string& fileName = {});
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;
    // Deletes every object, last first, the project-status object after all others.
    virtual ~TProject();

    // The seed source used by projects created from now on (kept by the session); an empty function
    // restores the default.
    static void SetSeedSource(SeedSource source);
    // The project's seed of its random streams (the forward model's particles): from the seed source when
    // the project is made, kept in the project file, so that a saved project gives the same numbers each
    // time it is opened and run. A file that has none keeps the seed its opening took from the source.
    uint32_t GetRandomSeed() const { return RandomSeed; }
    void SetRandomSeed(uint32_t seed) { RandomSeed = seed; }

    // ---- The project's file ----
    // The file the project was opened from or last saved to, as given; empty while it has none. The
    // names its objects store relative to it are turned into paths on disc by its path resolver.
    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& fileName);
    const TPathResolver& PathResolver() const { return Paths; }

    // ---- Modified state and changes ----
    void SetModified(bool modified);
    bool IsModified() const { return Modified; }
    void CountChange(uint8_t code);
    // The last comparable image of the objects made (TComparableSnapshot), and the change stamp it was
    // made at: it holds the objects' bytes while the stamp stays.
    std::shared_ptr<const TComparableObjects> KeptObjectsImage;
    uint64_t KeptObjectsStamp = 0;
    // The objects' comparable image before the first run since the project was last unmodified
    // (KeepRestImage); dropped when the mark changes.
    std::shared_ptr<const TComparableObjects> RestObjectsImage;

    // ---- Selection ----
    // The selection count after `changed` (when given) was selected or deselected, or, still selected,
    // is being destroyed.
    void SetSelectionCount(int32_t count, const TMapObject* changed = nullptr);
    int32_t GetSelectionCount() const { return SelectionCount; }
    // Whether an object shown on the map lies within the rectangle (map pixels), as a rectangle drawn with
    // the pointer would select it; the map's background and its grid, which span the whole map, do not
    // count.
    bool AnyObjectWithin(const TRect& rect) const;

    // ---- Deleting objects ----
    // Deletes the object now unless it is not deletable and not forced. Call it only at a safe point:
    // objects ask for their deletion with TMapObject::RequestDeletion.
    void DeleteObject(TMapObject* object, bool force);
    void DeleteSelectedObjects();
    // Deletes a deletable object that was left entirely outside the map (a position typed far off), and
    // tells the person, once the deletions of the same deselection are done, in a message and the
    // simulation log, which objects went: it and those that went with it (its sensors, their cables).
    void DeleteObjectLeftOffMap(TMapObject* object);
    // While an object is being deleted so, the names of the listed objects that go (TMapObject's
    // destructor adds them); null otherwise.
    std::vector<std::string>* DeletionNames = nullptr;

    // ---- Order on the map, merge, copy and paste ----
    void BringSelectedToFront();
    void SendSelectedToBack();
    void MergeSelection(bool merge);
    void CopySelection();
    void PasteSelection();

    // ---- Status, locks, views ----
    void SetStatusMessage(const std::string& text);
    void SetTemporaryPositionLock(bool lock);
    void SetLockPositions(bool lock);
    // The main window's "&Lock Positions" item comes to show the lock: clicked once where it shows the
    // other state, as the person would click it, so that whatever follows the item (its button's glyph
    // and hint) follows. A new project shows it unlocked; the window shows an opened project's lock.
    static void ShowLockInMenu(bool locked);
    void ShowProjectStatus(bool show);
    void NoteMessageShown() { ModifiedWhileLoading = true; }

    // ---- Project files (TProjectFile.cpp) ----
    // Writes the project header and every object. True when the stream took every byte.
    bool SaveToStream(std::ostream& stream);

    // ---- Popup menu ----
    void ClearPopupMenu() { PopupMenu.Clear(); }
    TPopupMenu& GetPopupMenu() { return PopupMenu; }
    // Shows the menu the objects filled at the right button's press, unless it is empty.
    void ShowPopupMenu();

    // ---- Map canvas (TProjectMapCanvas.cpp) ----
    // Objects draw in map pixels into MapBitmap; the control shows it stretched by the zoom. Selection
    // outlines are drawn into the bitmap by RedrawMap; inverting marks drawn during a drag go to the
    // window overlay (window pixels of the visible part), which the view inverts over the stretched map.
    // The control's paint.
    void Paint() { PaintToScreen(); }
    // Asks the view to show the map again (it takes ComposeScreen).
    void PaintToScreen();
    // The visible part of the control: the map stretched by the zoom with the overlay's marks inverted.
    QImage ComposeScreen();
    // The canvas of the window overlay, in control pixels (map pixels times the zoom); null when nothing
    // is visible. For inverting marks only: whatever it draws inverts the picture under it.
    TCanvas* WindowCanvas();
    // Makes the window show the colour at control pixel (x, y) until the next redraw, whatever the map
    // shows there (the overlay takes the colour inverted against the map). Outside the visible part nothing.
    void ShowWindowPixel(int x, int y, QRgb color);
    // Touchdowns the backward model showed in its last placement, kept so that every redraw of the map
    // draws them again (while View > "Particle Touchdowns" is ticked) until the next placement or Rewind.
    void KeepTouchdownMark(int x, int y, QRgb color);
    // Forgets the kept touchdowns; true when there were any (the map then needs a redraw).
    bool ClearTouchdownMarks();
    bool HasTouchdownMarks() const { return !TouchdownMarks.isNull(); }
    // Redraws every object, then every outline, inside the rectangle (map pixels) only, and paints.
    void RepaintRect(const TRect& rect);
    void SetZoom(float factor);
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    virtual void ZoomIn();
    virtual void ZoomOut();
    // A new map size, at least the scroll box's and at most 3000 x 2400; the zoom goes back to 1 first.
    void ResizeMap(int width, int height);
    // (Re)makes the bitmap at MapWidth x MapHeight, black; the control's size follows the zoom. False
    // when there is no memory for it. Without a window that shows the map, its pixels are left for the
    // first paint.
    bool MakeMapBitmap();
    // The map bitmap painted: what reads or draws on its pixels outside a redraw takes it from here.
    // With a window the map is always painted; without one a redraw only marks it out of date, and the
    // paint happens here, once, when a step needs the pixels (a map image, touchdowns drawn on it).
    QImage& PaintedMap();
    // Map images: every object is deselected first. The JPEG holds the whole map or the visible part
    // with the text lines at the given left edge, at the top or the bottom; the bitmap file holds the
    // visible part with the text at its left edge as well (the map's own command puts it at x = 10).
    // False when the file could not be written, with the reason in `problem` when given; the file is
    // written whole or not at all.
    bool SaveMapImageJpeg(const std::string& fileName, bool wholeMap, int textLeft, bool textAtBottom,
                          const std::vector<std::string>& lines, int quality, bool progressive,
                          std::string* problem = nullptr);
    bool SaveMapImageBitmap(const std::string& fileName, int textLeft, bool textAtBottom,
                            const std::vector<std::string>& lines, std::string* problem = nullptr);
    // The drawing colour of new shapes; ColorMode is 2 when it is the map colour.
    void SetDrawingColor(const QColor& color);
    // The drawing colour table: 0 to 9, and 10 the map colour.
    static constexpr int MapColorIndex = 10;
    QColor GetDrawingColor(int index) const;
    // Makes sure the View item of the object's layer shows the wanted state (connectors, profile plots).
    void SetCategoryVisible(TMapObject* object, bool wanted);
    // The same for the category of a layer (the View item of the layer's objects).
    void SetLayerVisible(int8_t layer, bool wanted);

    // ---- Messages of the project window ----
    // Posts a message; it is handled when the event pump drains the queue.
    void PostMessage(unsigned msg, intptr_t wParam = 0, intptr_t lParam = 0, TMapObject* object = nullptr);
    // Handles a message at once (a message sent to the project window, not posted).
    intptr_t SendMessage(TMessage& message);
    intptr_t SendMessage(unsigned msg, intptr_t wParam = 0, intptr_t lParam = 0, TMapObject* object = nullptr);
    // Handles every waiting message: a safe point, where deferred deletions are carried out.
    int ProcessMessages() { return Queue.Drain(); }
    TMessageQueue& GetQueue() { return Queue; }
    // The window procedure.
    virtual void WndProc(TMessage& message);
    // Turns the window coordinates of a mouse message into map pixels (divided by the zoom).
    void ScaleMouseMessage(TMessage& message) const;
    // Passes a message to every object, last to first.
    void BroadcastMessage(TMessage& message);
    void UpdateMenusForKind(TMapObject* object, bool present);
    // The redraw of the map bitmap (TProjectMapCanvas.cpp): every object, then every outline; the hit region is
    // rebuilt and pending repaint requests are dropped.
    virtual void RedrawMap();
    // Waits in the event pump while a run is paused.
    void WaitWhilePaused();
    // Records a failure of an object; severity 2 stops the run after the current step.
    void ReportError(TMapObject* sender, uint8_t code, const std::string& text, uint8_t severity);
    // An object that caught an exception during its step reports it here; the run is aborted once.
    void ReportSimulationException(TMapObject* sender, const std::string& text);

    // ---- Simulation commands, passed on to the clock ----
    // Deselects every object, then runs (or steps) the simulation; an exception that escapes the clock
    // aborts the run with one message.
    void RunOrStep(bool step);
    void PauseSimulation();
    void StopSimulation();
    void HaltSimulation();
    void RewindSimulation();
    // Clicks the main window's Stop button; without a window the run is stopped directly.
    void PressStopButton();
    // The model progress bar.
    void SetProgress(int32_t position);

    // ---- Map tools (TMapTools.cpp) ----
    // Changes the tool: deselects everything (not for the zoom tools, nor while the main window presses
    // a tool's button for the project), sets the cursor, starts the tool (image or polygon import,
    // rotation display) and lets the objects follow it.
    void SetMapTool(uint8_t tool);
    // Presses the main window's button of the tool (8, 3, 4, 5, 20 or 2, else the pointer), whose
    // handler sets it; without a window the tool is set directly.
    virtual void SelectMapTool(uint8_t tool);
    // The sensor of the current tool on the tower, truck, sonde or plot under the pointer, else (or
    // with Ctrl) on a new tower at the press point.
    void PlaceSensor(intptr_t keys);
    // Asks for the image that the next press places.
    void ImportImage();
    // The measured length typed into the main window: the tape measure, or else the first selected
    // line sensor or transect plot, calibrates the map grid.
    void CalibrateGrid(double length);
    // The map's mouse and keys (TMapInput.cpp): the window procedure hands it the control's messages.
    TMapInput MapInput{*this};
    // The marks of the rubber band now on the overlay (empty after a redraw took it away).
    const std::vector<TRubberMark>& RubberBand() { return MapInput.RubberBand(); }

    // ---- Pointer, hover and scrolling (TMapTools.cpp) ----
    TMapObject* ObjectUnderPoint(TPoint point);
    void RefreshHoverObject();
    // The status bar: the pointer in map units, the swatch, the action or the object under the pointer.
    void UpdatePointerStatus(bool inside);
    void CMMouseEnter();
    void CMMouseLeave();
    // One step of the scroll towards a pointer that left the map with the button held; false when the
    // button is up and the scrolling ends.
    bool AutoScrollStep();
    void MapMouseWheel(intptr_t keys, int delta);
    // Scrolls the map (control pixels, kept inside the control).
    void ScrollMapTo(int x, int y);
    // Scrolls the map so that the object's position lies in the middle of the visible area.
    void CentreOnObject(const TMapObject* object);

    // ---- Fields ----
    bool LoadOK = true;
    // Where in the file reading stopped when the load failed (bytes from the file's start), or -1.
    int64_t LoadStoppedAt = -1;
    // Why the load was refused although the bytes could be read, or empty: a header field outside its
    // range (which field, its value and the range it may take), or an object that refused (a missing
    // output folder). It is told instead of the place where reading stopped.
    std::string LoadRefusal;
    // The signal ("SIGTERM") at which the program was asked to end while the file was read, or empty:
    // reading stopped there (a large project takes seconds, and the end does not wait for it).
    std::string LoadStopSignal;
    // What the file lacked or held beyond what its objects took (a file cut short, fields no object took),
    // told once the project has opened; a project that fails to load tells only why.
    std::vector<std::string> LoadNotes;
    bool NotifyChanges = false;
    bool Destroying = false;
    bool LockPositions = false;
    bool SavedLockPositions = false;
    bool ExceptionReported = false;
    bool ModifiedWhileLoading = false;
    int32_t SavedVersion = ProjectFormatVersion;
    int32_t Version = ProjectFormatVersion;
    int32_t MapWidth = 800;
    int32_t MapHeight = 600;
    int32_t LineWidth = 1;
    int32_t ChangeCount = 0;
    float Zoom = 1.0f;
    float InverseZoom = 1.0f;
    uint8_t ColorMode = 0;
    uint8_t MapTool = 1;
    uint8_t PreviousMapTool = 1;
    uint8_t OutputMode = 0;
    TPoint PointerPos;
    TPoint AnchorPos;
    TRect MapRect;
    std::string OwnerText;
    std::string SaveDate;
    std::string VersionText;
    // Header fields of the project file: the map's scroll position and the nine category checks of the
    // View menu (sensor platforms, area sources, point sources, data connections, data displays,
    // location labels, data files, particle touchdowns, particle trajectories); a window that shows them
    // takes them once a project is read and overrides them at saving. The zoom read from a file is
    // applied when loading ends.
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    std::array<bool, 9> CategoryVisible{true, true, true, true, true, true, true, true, true};
    float FileZoom = 1.0f;
    TMapObject* HoverObject = nullptr;
    // The map tools' state (map pixels unless said otherwise); the press state is MapInput's.
    bool SelectingTool = false;
    bool PointsCollecting = false;
    bool TogglingGivenMode = false;
    int32_t ImageFilterIndex = 1;
    std::string ImageFileName;
    std::string ActionText;
    std::vector<TPoint> PointList;
    TPoint ReleasePos;
    // The legend picture of the status bar and the swatch colour (invalid until first needed).
    QImage LegendBitmap;
    int32_t LegendWidth = 16;
    int32_t LegendHeight = 16;
    QColor SwatchColor;
    // Counts the times the window overlay was wiped (a redraw, a new bitmap).
    uint32_t OverlayGeneration = 0;
    // The map canvas: the bitmap, its canvas while the map is drawn (else null), the control's rectangle
    // (the map's size times the zoom), the union of the objects' regions, and the drawing colours.
    QImage MapBitmap;
    TCanvas* MapCanvas = nullptr;
    TRect ControlRect;
    QRegion HitRegion;
    QColor DrawingColor{128, 128, 0};
    QColor MapColor{255, 255, 208};

    TProjectStatus* ProjectStatus = nullptr;
    TClock* Clock = nullptr;
    TMapObject* RealTimeServer = nullptr;
    TGroundSurface* MapSurface = nullptr;
    TMapGrid* MapGrid = nullptr;
    TCompass* Compass = nullptr;
    TRotationPoint* RotationPoint = nullptr;
    TAtmosphere* Atmosphere = nullptr;

protected:
    // For descendants that read a project from a file: sets up everything but the owned objects.
    struct NoOwnedObjects
    {};
    TProject(int width, int height, NoOwnedObjects);

private:
    void Initialise(int width, int height);
    void CreateOwnedObjects();
    void FinishNewProject();
    // Steps 3 and 4 of a deletion: the rotation and rescale displays, hover, repaint.
    void AfterDeletion();
    // Tells what the deletions of objects left outside the map took away (WM_USER_OFF_MAP_NOTICE).
    void TellOffMapDeletions();
    // The "Copy" item follows whether a copyable object is selected: worked out from the whole list.
    void UpdateCopyMenuItem();
    // Whether the selected copyable object found last is still one.
    bool CopyWitnessHolds() const;
    // Brings the selection to the front of its layer or sends it to the back.
    void RestackSelected(bool toFront);

    // Map tools (TMapTools.cpp): the gestures of the placing kinds place and draw their input through
    // these members.
    friend class TPlacingGestures;
    TMapObject* PlaceObject(uint8_t tool, TPoint first, TPoint second, uint8_t flag, TMapObject* carrier = nullptr);
    void DrawInputLine(TPoint from, TPoint to, const QColor& color, int width);
    void CurrentScroll(int& x, int& y) const;

    // Steps of opening and saving a project file (TProjectFile.cpp).
    void OpenFromStream(std::istream& stream);
    void BeginLoad();
    void ReadHeader(std::istream& stream);
    void ReadHeaderExtension(std::istream& stream);
    void ReadProjectData();
    void ReadObjects(std::istream& stream, TLegacyStream& legacy);
    // Whether the program has been asked to end during the load (LoadStopSignal then names the signal).
    bool LoadStoppedBySignal();
    void ApplyLegacyReadFixups(TLegacyStream& legacy);
    void AssignOwnedObjects();
    void ResolveObjectLinks();
    void ReadTrailer(std::istream& stream);
    void FinishLegacyLoad();
    void NotifyLinksResolved();
    void EndLoad();
    void ApplyLoadedZoom();
    void RememberDataFolders();
    void WriteHeaderExtension(std::ostream& stream);

    // Map canvas steps (TProjectMapCanvas.cpp).
    // Every object, the kept touchdowns (when shown) and every outline.
    void DrawObjects(TCanvas& canvas, bool showTouchdowns);
    // Paints the whole map: black, then every object and every outline.
    void PaintWholeMap();
    void ApplyZoomToView();
    QRect VisibleArea() const;
    void SyncWindowOverlay();
    void ClearWindowOverlay();
    QImage VisibleMapImage(int textLeft, bool textAtBottom, const std::vector<std::string>& lines) const;
    QImage PrepareMapImage(bool wholeMap, int textLeft, bool textAtBottom, const std::vector<std::string>& lines);

    // The map bitmap waits for its paint (no window shows it; see PaintedMap).
    bool MapOutOfDate = false;
    // The kept touchdowns in map pixels, transparent where none landed; null when none are kept.
    QImage TouchdownMarks;
    // The window overlay: marks in control pixels over OverlayArea, the visible part of the control.
    QImage WindowOverlay;
    QRect OverlayArea;
    std::unique_ptr<TCanvas> OverlayCanvas;

    bool Modified = false;
    int32_t SelectionCount = 0;
    // While the selection is being deleted, the deletions it sets off (cables going with their objects)
    // leave the hover hit-test and the copy item to the end: once, not once per object.
    int BatchDeletions = 0;
    // One line per object left outside the map and deleted, waiting for WM_USER_OFF_MAP_NOTICE.
    std::vector<std::string> OffMapDeletions;
    bool CopyItemStale = false;
    // The copy item's last state, whether it still holds without a look at the list (a selection change
    // of an object that cannot be copied leaves it as it is), and a selected copyable object that shows
    // it (or null): selecting or deselecting many objects then costs no scan of the list each.
    bool CopyItemEnabled = false;
    bool CopyItemKnown = false;
    const TMapObject* CopyWitness = nullptr;
    uint32_t RandomSeed = 0;
    std::string FileName;
    TPathResolver Paths;
    TMessageQueue Queue;
    TPopupMenu PopupMenu;
};

// The current project, or null.
TProject* CurrentProject();
// The text of the last error reported to a project.
std::string GetLastProjectErrorText();
