/*
 * Writes numbered images of the project map while a simulation runs. At its clock pass an enabled
 * camera without errors builds a path from folder, base name, NextIndex and extension, collects
 * the stamp lines and has the project save the map there. Written holds the paths, with place 0
 * standing for StartIndex, so the counters and the list are reset together when a run is
 * initialised or stopped. A camera comes from the program defaults, a legacy stream or a project
 * stream. It stands in the session's camera list from construction to destruction, and the camera
 * tool is disabled while that list has an entry.
 */
#include "devices/TCamera.h"

#include "devices/DeviceSymbols.h"
#include "devices/OutputDataFormat.h"
#include "devices/TDeviceLists.h"
#include "devices/TInputDataFile.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"
#include "platform/ResultWindowService.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TPathResolver.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The class's number, written with every object of the class and set by every one read.
int32_t& CameraClassValue()
{
    return Session().Project.KindStates.Of<TKindNumber<TCamera>>().Value;
}

TCameraDefaults& CameraDefaults()
{
    return Session().Program.Defaults.Camera;
}

const std::string TypeName = "Camera";
const std::string NoFolderText = ": directory is unspecified.";
// The camera tool's button and menu item.
const char* const CameraButton = "CameraSB";
const char* const CameraMenuItem = "DrawCameraMI";

void EnableCameraTool(bool enabled)
{
    CurrentShellView().SetMenuItemEnabled(CameraButton, enabled);
    CurrentShellView().SetMenuItemEnabled(CameraMenuItem, enabled);
}

// An empty folder stays empty, since a lone "/" would turn a relative path into one from the root.
// "out" becomes "out/", and "out/" stays as it is.
std::string WithSeparator(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TCamera::SetIdentity()
{
    SetDeviceIdentity(TKind::Camera, ClockedKindCode::OutputDevice, 0, TypeName);
}

// Both loading constructors call this before they read, so a setting their stream does not hold
// keeps the program's default. A legacy stream, for example, has no StampX.
void TCamera::TakeProgramDefaults()
{
    const TCameraDefaults& d = CameraDefaults();
    HideDuringRun = d.HideDuringRun;
    AddProjectName = d.StampFileName;
    AddTimeStamp = d.StampTime;
    AddInputFileData = d.StampFileData;
    StampAtBottom = d.StampAtBottom;
    StampX = d.StampLeft;
    // FileType 0 means JPEG and any other number bitmap. Extension has to follow Bitmap, because
    // TakePicture picks the save function by one and names the file by the other.
    Bitmap = d.FileType != 0;
    Extension = Bitmap ? ".bmp" : ".jpg";
}

TCamera::TCamera(TProject* project, TPoint position) : TFileDataDevice(project, position)
{
    SetIdentity();
    TakeProgramDefaults();
    Name = UniqueObjectName(TypeName);
    // The images are named after the project: its file name up to the first '.'.
    const std::string projectFile = project != nullptr ? project->GetFileName() : std::string();
    if (projectFile.empty()) {
        ImageBaseName = "ProjectImage_";
    } else {
        const std::string name = QFileInfo(QString::fromStdString(projectFile)).fileName().toStdString();
        // "plant.v2.dat" gives "plant_". Without a point, find returns npos and substr takes the
        // whole name, so "plant" gives "plant_" too.
        ImageBaseName = name.substr(0, name.find('.')) + "_";
    }
    const std::string& remembered = Session().Program.Folders.ImageOutputFolder;
    // A remembered folder shorter than two characters is passed over, so "" and "/" both lead to
    // the configured output folder. If there is no configuration either, Folder keeps the value it
    // had.
    if (Session().Program.Defaults.MainForm.SaveWorkingFolders && remembered.size() >= 2)
        Folder = remembered;
    else if (Session().Program.Configuration != nullptr)
        Folder = Session().Program.Configuration->OutputFolder;
    SetErrorCode(NoFileNameError, false);
    UpdateErrorList();
    SessionDeviceLists().Cameras.push_back(this);
    // The tool stays disabled until the destructor of the last camera enables it again, so the
    // user cannot place a second camera with it.
    EnableCameraTool(false);
    AddToProject(true);
}

TCamera::TCamera(TProject* project, TLegacyStream& legacy) : TFileDataDevice(project, legacy)
{
    SetIdentity();
    TakeProgramDefaults();
    // The streams hold the quality as 16 bits while the field is wider, so it is read into a local
    // and copied. The 50 stands if the read leaves the variable untouched.
    int16_t quality = 50;
    // Legacy fields carry no numbers: the order of these reads is the format. Moving, adding or
    // dropping one shifts every field after it.
    legacy.ReadInt32(CameraClassValue());
    legacy.ReadBool(Progressive);
    legacy.ReadBool(ReservedFlag1);
    legacy.ReadBool(ReservedFlag2);
    legacy.ReadBool(HideDuringRun);
    legacy.ReadBool(ContinuousLoop);
    legacy.ReadBool(Bitmap);
    legacy.ReadInt32(NextIndex);
    legacy.ReadInt32(StartIndex);
    legacy.ReadInt32(CurrentIndex);
    legacy.ReadInt32(ReservedNumber);
    legacy.ReadInt16(quality);
    legacy.ReadString(Extension);
    legacy.ReadString(ImageBaseName);
    // A missing end mark does not stop the construction. The camera is completed and listed, and
    // the project is marked as not loaded properly.
    if (!ReadObjectEndMark(legacy) && Project != nullptr)
        Project->LoadOK = false;
    Quality = quality;
    // Files older than the stamp options stamp everything but at the top, from no input file.
    AddProjectName = true;
    AddTimeStamp = true;
    AddInputFileData = true;
    StampAtBottom = false;
    StampFileId = -1;
    EntireMap = false;
    FinishLoad();
}

// As an override this can reach the camera only after its constructor has finished. The stamp
// settings read here therefore replace the fixed ones set there, and below version 20 those fixed
// ones stay.
void TCamera::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TFileDataDevice::FinishLegacyRead(legacy, version);
    if (version < 20)
        return;
    legacy.ReadBool(AddProjectName);
    legacy.ReadBool(AddTimeStamp);
    legacy.ReadBool(AddInputFileData);
    legacy.ReadBool(StampAtBottom);
    legacy.ReadInt32(StampFileId);
    if (!ReadObjectEndMark(legacy) && Project != nullptr)
        Project->LoadOK = false;
}

TCamera::TCamera(TProject* project, TProjectStream& stream) : TFileDataDevice(project, stream)
{
    SetIdentity();
    TakeProgramDefaults();
    // The base class has read its own fields by now. Setting the class ID makes the numbers 0 to
    // 20 below count within the camera's part, and each must keep the number and type that Write
    // gives it.
    stream.SetClassID(TCamera::ClassID);
    int16_t quality = 50;
    stream.ReadInt32(0, CameraClassValue());
    stream.ReadBool(1, Progressive);
    stream.ReadBool(2, ReservedFlag1);
    stream.ReadBool(3, ReservedFlag2);
    stream.ReadBool(4, HideDuringRun);
    stream.ReadBool(5, ContinuousLoop);
    stream.ReadBool(6, Bitmap);
    stream.ReadInt32(7, NextIndex);
    stream.ReadInt32(8, StartIndex);
    stream.ReadInt32(9, CurrentIndex);
    stream.ReadInt32(10, ReservedNumber);
    stream.ReadInt16(11, quality);
    stream.ReadString(12, Extension);
    stream.ReadString(13, ImageBaseName);
    stream.ReadBool(14, AddProjectName);
    stream.ReadBool(15, AddTimeStamp);
    stream.ReadBool(16, AddInputFileData);
    stream.ReadBool(17, StampAtBottom);
    stream.ReadInt32(18, StampFileId);
    // The last two fields have a fallback for a stream without them: the program's left position
    // for the stamp, and false for the entire map.
    stream.ReadInt32Default(19, StampX, CameraDefaults().StampLeft);
    stream.ReadBoolDefault(20, EntireMap, false);
    Quality = quality;
    FinishLoad();
}

void TCamera::FinishLoad()
{
    // The stored number can be anything 16 bits hold: 0 becomes 1 and 300 becomes 100, the same
    // bounds SetQuality keeps.
    Quality = std::clamp(Quality, 1, 100);
    // The name of an image is made of the base name, a number and the extension: no folder parts.
    if (ImageBaseName.find_first_of("/\\") != std::string::npos)
        ImageBaseName = QFileInfo(QString::fromStdString(NormalizePath(ImageBaseName))).fileName().toStdString();
    // Any other extension, an empty one included, is replaced by the one that belongs to Bitmap.
    // The comparison is exact, so ".BMP" is replaced as well.
    if (Extension != ".bmp" && Extension != ".jpg")
        Extension = Bitmap ? ".bmp" : ".jpg";
    EvaluateFolderError();
    SessionDeviceLists().Cameras.push_back(this);
    EnableCameraTool(false);
    AddLoadedToProject();
}

TCamera::~TCamera()
{
    // The window was created with a reference to this camera, so it has to go while the camera is
    // still whole.
    ImagesWindow.reset();
    // The camera leaves the list before the test for an empty one; otherwise the last camera would
    // still count itself and the tool would stay disabled.
    std::erase(SessionDeviceLists().Cameras, this);
    if (SessionDeviceLists().Cameras.empty())
        EnableCameraTool(true);
}

void TCamera::Write(TProjectStream& stream) const
{
    TFileDataDevice::Write(stream);
    stream.SetClassID(TCamera::ClassID);
    stream.WriteInt32(0, CameraClassValue());
    stream.WriteBool(1, Progressive);
    stream.WriteBool(2, ReservedFlag1);
    stream.WriteBool(3, ReservedFlag2);
    stream.WriteBool(4, HideDuringRun);
    stream.WriteBool(5, ContinuousLoop);
    stream.WriteBool(6, Bitmap);
    stream.WriteInt32(7, NextIndex);
    stream.WriteInt32(8, StartIndex);
    stream.WriteInt32(9, CurrentIndex);
    stream.WriteInt32(10, ReservedNumber);
    stream.WriteInt16(11, static_cast<int16_t>(Quality));
    stream.WriteString(12, Extension);
    stream.WriteString(13, ImageBaseName);
    stream.WriteBool(14, AddProjectName);
    stream.WriteBool(15, AddTimeStamp);
    stream.WriteBool(16, AddInputFileData);
    stream.WriteBool(17, StampAtBottom);
    // The input file is stored by its object id, as a pointer means nothing in a file.
    // ResolveLinks turns the id back into StampFile after loading.
    stream.WriteInt32(18, StampFileId);
    stream.WriteInt32(19, StampX);
    stream.WriteBool(20, EntireMap);
}

void TCamera::ResolveLinks()
{
    TFileDataDevice::ResolveLinks();
    StampFile = nullptr;
    // Ids of 0 and below mean that no input file was chosen, which is no error; -1 is what the
    // setters store for it.
    if (StampFileId <= 0)
        return;
    StampFile = dynamic_cast<TInputDataFile*>(FindMapObjectById(StampFileId));
    // The cast also gives null when the id belongs to an object of another kind, so both a lost
    // and a wrong link mark the load as failed. StampFileId keeps the unresolved number.
    if (StampFile == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

// ---- Settings ---------------------------------------------------------------------------------------

void TCamera::SetFlag(bool& field, bool on)
{
    // An unchanged value returns early, so a form that sets all its options again does not mark
    // the project as changed.
    if (field == on)
        return;
    field = on;
    MarkChanged(SettingsChanged, true);
}

void TCamera::SetProgressive(bool on)
{
    SetFlag(Progressive, on);
}

void TCamera::SetHideDuringRun(bool on)
{
    SetFlag(HideDuringRun, on);
    // The default is stored even if this camera already had the value, so the next new camera
    // starts with the user's latest choice. The other setters that touch CameraDefaults do the
    // same.
    CameraDefaults().HideDuringRun = on;
}

void TCamera::SetAddProjectName(bool on)
{
    SetFlag(AddProjectName, on);
    CameraDefaults().StampFileName = on;
}

void TCamera::SetAddTimeStamp(bool on)
{
    SetFlag(AddTimeStamp, on);
    CameraDefaults().StampTime = on;
}

void TCamera::SetAddInputFileData(bool on)
{
    SetFlag(AddInputFileData, on);
    CameraDefaults().StampFileData = on;
}

void TCamera::SetStampAtBottom(bool on)
{
    SetFlag(StampAtBottom, on);
    CameraDefaults().StampAtBottom = on;
}

void TCamera::SetEntireMap(bool on)
{
    SetFlag(EntireMap, on);
}

void TCamera::SetContinuousLoop(bool on)
{
    SetFlag(ContinuousLoop, on);
}

void TCamera::SetIndexStart(int32_t index)
{
    // All three numbers are compared because a run moves two of them on. With start 1 and three
    // images taken, CurrentIndex is 3 and NextIndex 4, so setting 1 again must still reset them.
    if (index == StartIndex && index == NextIndex && index == CurrentIndex)
        return;
    StartIndex = CurrentIndex = NextIndex = index;
    MarkChanged(SettingsChanged, true);
}

void TCamera::SetStampX(int32_t x)
{
    CameraDefaults().StampLeft = x;
    if (x == StampX)
        return;
    StampX = x;
    MarkChanged(SettingsChanged, true);
}

void TCamera::SetQuality(int32_t quality)
{
    // Clamping comes before the comparison: a request for 150 on a camera at 100 is then no
    // change.
    quality = std::clamp(quality, 1, 100);
    if (quality == Quality)
        return;
    Quality = quality;
    MarkChanged(SettingsChanged, true);
}

void TCamera::SetFileType(bool bitmap)
{
    CameraDefaults().FileType = bitmap ? 1 : 0;
    // Extension is set before SetFlag, which marks the change, so whoever is told of it finds both
    // in agreement.
    Extension = bitmap ? ".bmp" : ".jpg";
    SetFlag(Bitmap, bitmap);
}

void TCamera::SetBaseName(const std::string& name)
{
    if (name == ImageBaseName)
        return;
    ImageBaseName = name;
    MarkChanged(SettingsChanged, true);
}

void TCamera::SetStampDataFile(TInputDataFile* file)
{
    const int32_t id = file != nullptr ? file->ObjectId : -1;
    // Id and pointer are both compared. After a link that could not be resolved, StampFile is null
    // while StampFileId still holds, say, 12; choosing no file must then still store -1.
    if (file == StampFile && id == StampFileId)
        return;
    StampFile = file;
    StampFileId = id;
    MarkChanged(SettingsChanged, true);
}

void TCamera::EvaluateFolderError()
{
    // Only an empty folder counts as an error here. Whether the folder exists is looked at in
    // OnResetRequest and again in TakePicture, as it can vanish in between.
    SetErrorCode(NoFileNameError, Folder.empty());
    UpdateErrorList();
}

void TCamera::SetFolder(const std::string& folder)
{
    if (folder == Folder)
        return;
    Folder = folder;
    Session().Program.Folders.ImageOutputFolder = folder;
    EvaluateFolderError();
    MarkChanged(FileNameChanged, true);
}

void TCamera::SetFileName(const std::string& path)
{
    if (path == FullPath)
        return;
    // This path lasts until the next image: TakePicture builds FullPath anew from the folder, base
    // name, number and extension.
    FullPath = path;
    MarkChanged(FileNameChanged, true);
}

void TCamera::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(NoFileNameError))
        list.AddObject(Name + NoFolderText, this);
}

// Adds removals to what the base class listens for. ObjectChanged depends on it to drop a removed
// input file.
template <> TChangeInterest HeardChangesOf<TCamera>()
{
    TChangeInterest heard = HeardChangesOf<TFileDataDevice>();
    heard.Hear({ChangeCode::Removed});
    return heard;
}

void TCamera::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TFileDataDevice::ObjectChanged(sender, code);
    // Pointer and id are cleared together, so StampLines reads no removed object and Write stores
    // no id of one.
    if (sender != nullptr && sender == StampFile && code == ChangeCode::Removed) {
        StampFile = nullptr;
        StampFileId = -1;
    }
}

// ---- Images -----------------------------------------------------------------------------------------

std::vector<std::string> TCamera::StampLines() const
{
    std::vector<std::string> lines;
    if (AddProjectName)
        lines.push_back("Project: " + (Project != nullptr ? Project->GetFileName() : std::string()));
    if (AddTimeStamp)
        lines.push_back("Image creation time: " + OutputDateText());
    if (AddInputFileData && StampFile != nullptr) {
        std::string recent = StampFile->GetRecentLine();
        // The columns of an input line are separated by tabs, which are turned into spaces for
        // drawing: "1", tab, "2.5" is stamped as "1 2.5".
        std::replace(recent.begin(), recent.end(), '\t', ' ');
        lines.push_back("Recent input data: " + recent);
    }
    return lines;
}

void TCamera::TakePicture()
{
    // Folder "out", base name "plant_", number 3 and JPEG give "out/plant_3.jpg". FullPath keeps
    // the folder as the user gave it, for messages; the path below is the one used for writing.
    FullPath = WithSeparator(Folder) + ImageBaseName + std::to_string(NextIndex) + Extension;
    const std::string path = OutputPathFromProjectFolder(Project, FullPath);
    // The path is noted before it is known whether the image can be written. Since a failed image
    // uses up its number too, each number keeps its place in the list: number minus StartIndex.
    Written.push_back(path);
    CurrentShellView().SetStatusMessage(Name + ": writing map image to file.");
    const std::vector<std::string> lines = StampLines();
    TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    if (!FolderExists(OutputPathFromProjectFolder(Project, Folder))) {
        // Outside a batch the run halts; in a batch the log says why no image was written, and the step
        // counts as failed.
        ReportProblem("The directory \"" + Folder + "\" associated with " + Name + " is invalid.  Halting simulation.",
                      ErrorCaption);
        if (!CurrentShellView().BatchMode() && Project != nullptr)
            Project->HaltSimulation();
        else if (clock != nullptr)
            clock->ReportFileFailure(Name + " wrote no image: its folder '" + Folder + "' does not exist.", false);
    } else if (Project != nullptr) {
        std::string problem;
        const bool saved = Bitmap ? Project->SaveMapImageBitmap(path, StampX, StampAtBottom, lines, &problem)
                                  : Project->SaveMapImageJpeg(path, EntireMap, StampX, StampAtBottom, lines,
                                                              Quality, Progressive, &problem);
        CurrentEventPump().ProcessMessages();
        if (!saved) {
            // The step fails and the run stops; the images written before stay.
            const std::string why = " ('" + FullPath + "': " + problem + ")";
            if (clock != nullptr)
                clock->ReportFileFailure(Name + " could not write the image '" + FullPath + "' (" + problem + ").",
                                         true);
            // The last character of the standard text is cut off, so that the reason can be put in
            // before a new closing point.
            ReportProblem(SaveFailedText.substr(0, SaveFailedText.size() - 1) + why + ".", ErrorCaption);
            StopRun();
        }
    }
    // The number is used up whatever happened.
    CurrentIndex = NextIndex;
    ++NextIndex;
    if (Project != nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

std::string TCamera::GetImageFileName(int32_t index) const
{
    // The subtraction is done in 64 bits because two 32-bit numbers far apart could overflow. With
    // start 5, number 7 is at place 2; number 4 gives -1 and so an empty name.
    const int64_t at = static_cast<int64_t>(index) - StartIndex;
    return at >= 0 && at < static_cast<int64_t>(Written.size()) ? Written[static_cast<std::size_t>(at)] : std::string();
}

void TCamera::DeleteImage(int32_t index)
{
    const int64_t at = static_cast<int64_t>(index) - StartIndex;
    if (at < 0 || at >= static_cast<int64_t>(Written.size()))
        return;
    QFile::remove(QString::fromStdString(Written[static_cast<std::size_t>(at)]));
    Written.erase(Written.begin() + at);
}

// Removes the files themselves and restarts the numbering, whereas FinishOutput forgets the paths
// but leaves the images on disk.
void TCamera::DeleteAllImages()
{
    for (const std::string& path : Written)
        QFile::remove(QString::fromStdString(path));
    Written.clear();
    NextIndex = CurrentIndex = StartIndex;
}

// ---- The run ----------------------------------------------------------------------------------------

void TCamera::OnClockEvent(float time, uint8_t pass)
{
    TFileDataDevice::OnClockEvent(time, pass);
    // An inactive camera still writes: "Use files" concerns data files only.
    if (pass == 35 && Enabled && ErrorCodes.Empty())
        TakePicture();
}

void TCamera::HideForRun(bool hide)
{
    // Without the option this does nothing in either direction, so the end of a run does not show
    // a camera that something else had hidden.
    if (!Enabled || !HideDuringRun)
        return;
    SetShown(!hide);
}

void TCamera::CloseImagesWindow()
{
    ImagesWindow.reset();
}

void TCamera::FinishOutput()
{
    CloseImagesWindow();
    NextIndex = CurrentIndex = StartIndex;
    Written.clear();
}

void TCamera::OnRunEvent(int event, int argument)
{
    // The call names TDataDevice directly, so an override of this method in TFileDataDevice would
    // not run for a camera.
    TDataDevice::OnRunEvent(event, argument);
    if (!Active)
        return;
    switch (event) {
    case RunEvent::Initialised:
        CloseImagesWindow();
        // Messages are handled once after the window has closed and again after the symbol is
        // hidden, so that the work each step has queued is done before the run goes on.
        CurrentEventPump().ProcessMessages();
        if (Selectable) {
            HideForRun(true);
            CurrentEventPump().ProcessMessages();
        }
        // The first image of every run gets StartIndex, and place 0 of Written has to belong to
        // it. Paths of the run before are dropped, so a file of the same name is simply written
        // again.
        NextIndex = CurrentIndex = StartIndex;
        Written.clear();
        break;
    // Hides again after a pause has shown the symbol.
    case RunEvent::Started: HideForRun(true); break;
    // A pause or a completed run shows the symbol but keeps Written, so the images can still be
    // looked up. Only the stop below forgets them.
    case RunEvent::Paused:
    case RunEvent::Completed:
    case RunEvent::StepPaused: HideForRun(false); break;
    case RunEvent::Stopped:
        FinishOutput();
        HideForRun(false);
        break;
    default: break;
    }
}

void TCamera::OnResetRequest()
{
    TFileDataDevice::OnResetRequest();
    // An empty folder needs no question, as it already stands in the error list. A relative folder
    // is resolved from the project's folder, as TakePicture does it.
    if (Folder.empty() || FolderExists(OutputPathFromProjectFolder(Project, Folder)))
        return;
    // Nobody can answer a question in a batch, so the load is marked as failed instead.
    if (CurrentShellView().BatchMode()) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    if (Project != nullptr)
        Project->NoteMessageShown();
    const int answer = CurrentPrompter().MessageBox(
        "The directory \"" + Folder + "\" associated with " + Name + " is invalid. Specify new location?",
        WarningCaption, Prompter::Buttons::YesNo, Prompter::Icon::Warning);
    // Yes opens the camera's form to choose another folder. Any other answer sets the error code,
    // which keeps OnClockEvent from taking pictures into a folder that is not there.
    if (answer == IDYES)
        CurrentDialogService().Execute("TCameraDataForm", *this, true);
    else
        SetErrorCode(NoFileNameError, true);
    UpdateErrorList();
}

// ---- Presentation -----------------------------------------------------------------------------------

const QImage& TCamera::Symbol() const
{
    // Drawn on first use and then shared by all cameras; the returned reference stays valid
    // because the image is static. ListIcon works the same way.
    static const QImage symbol = DrawCamera(32, 28);
    return symbol;
}

const QImage& TCamera::ListIcon() const
{
    static const QImage icon = DrawCamera(16, 14);
    return icon;
}

QRegion TCamera::CreateRegion() const
{
    return {};
}

void TCamera::Draw(QPainter* painter)
{
    DrawDeviceSymbol(painter, GetRect(), Symbol(), !Enabled);
}

bool TCamera::HasChannels(TMapObject*) const
{
    return false;
}

void TCamera::ShowInInfoPanel(TPoint point)
{
    // The images window opens after a finished run of an enabled, active camera, or whenever a
    // step has been completed. In all other cases a click shows the ordinary panel.
    const bool ran = Enabled && Active && Session().Project.SimulationDone;
    if (!ran && !Session().Project.StepCompleted) {
        TFileDataDevice::ShowInInfoPanel(point);
        return;
    }
    ShellView& view = CurrentShellView();
    view.HideInfoPanel();
    view.SelectListedObject(this);
    // The window is made on the first click and used again until a run begins or stops, or the
    // camera is destroyed. Its list is refreshed at each click, since images may have been added.
    if (ImagesWindow == nullptr)
        ImagesWindow = CurrentResultWindowService().Create(ImagesWindowClass, *this);
    if (ImagesWindow != nullptr) {
        ImagesWindow->UpdateSensorList();
        ImagesWindow->Show();
    }
}

void TCamera::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name, HeadingLineTag);
    // The first test that holds decides the line: a camera both disabled and inactive is reported
    // as not enabled.
    if (!Enabled)
        list.Add(BlankText + NotEnabledText, NotEnabledLineTag);
    else if (!Active)
        list.Add(BlankText + "Not activated", PlainLineTag);
    else if (Session().Project.SimulationRunning)
        list.Add(BlankText + "Writing images to file", PlainLineTag);
    else
        list.Add(BlankText + "No current images to display", PlainLineTag);
}
