// Project files: the project-type label, the project header, saving, and building a project from a
// file (the TProject stream constructor and its steps).
#include "project/TProjectFile.h"

#include "mapobjects/ComparisonWriting.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectSizeLimits.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "platform/EventPump.h"
#include "platform/TMessageQueue.h"
#include "platform/ProgramHome.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platform/TCheckedFile.h"
#include "platform/TTerminationSignals.h"
#include "project/ComparableImageFields.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectImage.h"
#include "project/TProjectParts.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "mapobjects/TGroundSurface.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>
#include <new>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

// Header versions that added fields.
constexpr int32_t CategoryFlagsVersion = 11;
constexpr int32_t HeaderTextsVersion = 17;
// The version text of a file that names none.
const std::string UnnamedVersionText = "1.0";
// The smallest object of a legacy file: its kind byte and the root's part (check byte, ten flags, seven
// integers, four bytes, four code sets of nine bytes, a point, two empty texts and the channel count).
constexpr std::size_t MinimumLegacyObjectBytes = 1 + 1 + 10 + 7 * 4 + 4 + 4 * 9 + 8 + 2 * 5 + 4;
// A walk that keeps changing the object list gives up after this many fresh starts.
constexpr int MaximumWalkRestarts = 10000;
// A map bitmap at least this large (bytes) is named in the log when a project opens.
constexpr std::int64_t LargeMapBytes = 100000000;

template <class T> void WriteValue(std::ostream& stream, const T& value)
{
    stream.write(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T> bool ReadValue(std::istream& stream, T& value)
{
    T read{};
    if (!stream.read(reinterpret_cast<char*>(&read), sizeof read))
        return false;
    value = read;
    return true;
}

bool ReadFlag(std::istream& stream, bool& flag)
{
    uint8_t byte = 0;
    if (!ReadValue(stream, byte))
        return false;
    flag = byte != 0;
    return true;
}

std::string ProgramFolder()
{
    const TConfiguration* configuration = Session().Program.Configuration;
    return configuration != nullptr ? configuration->ProgramFolder : ProgramHomeFolder();
}

bool MarkOlderProjectsModified()
{
    const TConfiguration* configuration = Session().Program.Configuration;
    return configuration == nullptr || configuration->MarkOlderProjectsModified;
}

// Calls the step for every object of a snapshot of the list while the load holds; an exception thrown
// by an object fails the load and ends the walk.
template <class Step> void WalkObjects(bool& loadOK, Step step)
{
    try {
        MapObjectList().ForEach([&](TMapObject* object) {
            if (loadOK)
                step(object);
        });
    } catch (const std::exception&) {
        loadOK = false;
    }
}

// The header from the version to the scroll position.
void WriteProjectHeaderFields(const TProject& project, std::ostream& stream)
{
    WriteValue(stream, project.Version);
    WriteValue(stream, project.MapWidth);
    WriteValue(stream, project.MapHeight);
    WriteValue(stream, static_cast<uint8_t>(project.LockPositions ? 1 : 0));
    WriteValue(stream, project.Zoom);
    WriteValue(stream, project.LineWidth);
    WriteValue(stream, project.OutputMode);
    WriteValue(stream, project.ScrollX);
    WriteValue(stream, project.ScrollY);
}

// The rest of the header: the category flags, the owner text and the save date.
void WriteProjectHeaderTexts(const TProject& project, std::ostream& stream, const std::string& saveDate)
{
    for (const bool visible : project.CategoryVisible)
        WriteValue(stream, static_cast<uint8_t>(visible ? 1 : 0));
    WriteStreamString(stream, project.OwnerText);
    WriteStreamString(stream, saveDate);
}

} // namespace

// ---- The save date --------------------------------------------------------------------------------------

std::string FormatSaveDate(const std::tm& localTime)
{
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                  localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    return text;
}

std::tm CurrentSaveTime()
{
    if (const auto& source = Session().Program.SaveDateSource)
        return source();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// ---- The project-type label -------------------------------------------------------------------------

bool WriteProjectTypeLabel(std::ostream& stream)
{
    return WriteStreamString(stream, ProjectTypeLabel);
}

bool ReadProjectTypeLabel(std::istream& stream)
{
    std::string label;
    if (!ReadStreamString(stream, label))
        return false;
    return std::find(AcceptedProjectTypeLabels.begin(), AcceptedProjectTypeLabels.end(), label) !=
        AcceptedProjectTypeLabels.end();
}

// ---- Saving -------------------------------------------------------------------------------------------

bool TProject::SaveToStream(std::ostream& stream)
{
    ShellView& view = CurrentShellView();
    CurrentEventPump().ProcessMessages();
    VersionText = ProgramVersionText;
    int x = 0;
    int y = 0;
    if (view.GetMapScrollPosition(x, y)) {
        ScrollX = x;
        ScrollY = y;
    }
    WriteProjectHeaderFields(*this, stream);
    WriteHeaderExtension(stream);
    {
        TProjectStream objects(this, stream);
        objects.WriteProject(MapObjectList().Items());
        objects.WriteTrailer(VersionText);
    }
    CurrentEventPump().ProcessMessages();
    SavedVersion = Version;
    return static_cast<bool>(stream);
}

void TProject::WriteHeaderExtension(std::ostream& stream)
{
    std::array<bool, 9> checks{};
    if (CurrentShellView().GetCategoryChecks(checks))
        CategoryVisible = checks;
    SaveDate = FormatSaveDate(CurrentSaveTime());
    WriteProjectHeaderTexts(*this, stream, SaveDate);
}

namespace {

// The header as the project holds it (a save takes the scroll position and the categories from the view
// first, and lets the events run, which a dialog that is closing must not), without the date of the
// save, which differs between any two images made a second apart.
bool WriteComparableHeader(const TProject& project, std::ostream& stream)
{
    WriteProjectHeaderFields(project, stream);
    WriteProjectHeaderTexts(project, stream, std::string());
    return static_cast<bool>(stream);
}

// The objects in list order; with `objects`, where each one's bytes begin, and the end, and which object
// each is.
bool WriteComparableObjects(TProject& project, std::ostream& stream, TComparableObjects* parts = nullptr)
{
    try {
        const TComparisonWriting comparing;
        TProjectStream objects(&project, stream);
        objects.WriteSignature();
        const std::vector<TMapObject*>& items = MapObjectList().Items();
        if (parts != nullptr) {
            parts->Starts.reserve(items.size() + 1);
            parts->Keys.reserve(items.size());
        }
        for (const TMapObject* object : items) {
            if (parts != nullptr) {
                parts->Starts.push_back(parts->Image.Size());
                parts->Keys.push_back({object, object->ObjectId});
            }
            objects.WriteObject(*object);
        }
        if (parts != nullptr)
            parts->Starts.push_back(parts->Image.Size());
    } catch (const std::exception&) {
        return false;
    }
    return static_cast<bool>(stream);
}

bool ComparableHeaderBytes(const TProject& project, std::string& bytes)
{
    std::ostringstream stream(std::ios::binary);
    if (!WriteComparableHeader(project, stream))
        return false;
    bytes = std::move(stream).str();
    return true;
}

bool ComparableObjectBytes(TProject& project, const TMapObject& object, std::string& bytes)
{
    std::ostringstream stream(std::ios::binary);
    try {
        const TComparisonWriting comparing;
        TProjectStream objects(&project, stream);
        objects.WriteObject(object);
    } catch (const std::exception&) {
        return false;
    }
    if (!stream)
        return false;
    bytes = std::move(stream).str();
    return true;
}

// The objects' comparable image now: the one the project keeps while nothing changed, else made afresh
// and kept.
std::shared_ptr<const TComparableObjects> CurrentComparableObjects(TProject& project)
{
    const std::uint64_t stamp = ProjectChangeStamp();
    if (project.KeptObjectsImage != nullptr && project.KeptObjectsStamp == stamp)
        return project.KeptObjectsImage;
    auto objects = std::make_shared<TComparableObjects>();
    std::ostream stream(&objects->Image);
    if (!WriteComparableObjects(project, stream, objects.get()))
        return nullptr;
    project.KeptObjectsImage = objects;
    project.KeptObjectsStamp = stamp;
    return objects;
}

} // namespace

namespace {

// The snapshots open now, in the order they were taken. Run work and dialogs live on the GUI thread.
std::vector<TComparableSnapshot*>& OpenSnapshots()
{
    static std::vector<TComparableSnapshot*> open;
    return open;
}

TComparableKey KeyOf(const TMapObject& object)
{
    return {&object, object.ObjectId};
}

// The listed object at the address, alive and not on its way out, or null. The address is only looked
// up: it may be of an object that is gone.
const TMapObject* LiveObject(const void* address)
{
    const auto* object = static_cast<const TMapObject*>(address);
    if (address == nullptr || !MapObjectList().Contains(object) || object->BeingDestroyed ||
        object->IsDeletionPending())
        return nullptr;
    return object;
}

// One object's bytes of an image.
std::string ObjectBytesAt(const TComparableObjects& objects, std::size_t index)
{
    std::string bytes;
    objects.Image.CopyBytes(objects.Starts[index], objects.Starts[index + 1] - objects.Starts[index], bytes);
    return bytes;
}

} // namespace

void KeepRestImage(TProject& project)
{
    if (project.IsModified() || project.RestObjectsImage != nullptr || CurrentShellView().BatchMode())
        return;
    // A dialog open on the project may hold a live edit that it will put back: the project at rest is
    // the one its snapshot holds, not one with the edit.
    if (std::shared_ptr<const TComparableObjects> open = TComparableSnapshot::OpenObjectsOf(project)) {
        project.RestObjectsImage = std::move(open);
        return;
    }
    project.RestObjectsImage = CurrentComparableObjects(project);
}

TComparableSnapshot::~TComparableSnapshot()
{
    Close();
}

void TComparableSnapshot::Open()
{
    if (!Registered) {
        OpenSnapshots().push_back(this);
        TChangeJournal::Watch();
    }
    Registered = true;
}

void TComparableSnapshot::Close()
{
    if (Registered) {
        std::erase(OpenSnapshots(), this);
        TChangeJournal::Unwatch();
    }
    Registered = false;
    RunPending = false;
    BeforeRun.clear();
}

std::shared_ptr<const TComparableObjects> TComparableSnapshot::OpenObjectsOf(const TProject& project)
{
    for (const TComparableSnapshot* snapshot : OpenSnapshots())
        if (snapshot->Project == &project && !snapshot->RunUnknown && snapshot->Objects != nullptr)
            return snapshot->BaseObjects();
    return nullptr;
}

void TComparableSnapshot::RunWorkBegins()
{
    // Objects changed between two pieces of run work with no key or button pressed (what the window does
    // for a run between its pieces of work) begin the run's next stretch: what the run did up to now is
    // taken as the run's, and the objects changed meanwhile are imaged as the run work begins.
    const std::uint64_t betweenWork = TChangeJournal::LastUserChange();
    for (const TComparableSnapshot* snapshot : OpenSnapshots())
        if (snapshot->RunPending && betweenWork > snapshot->RunPendingSince) {
            AbsorbRunWork();
            break;
        }
    for (TComparableSnapshot* snapshot : OpenSnapshots())
        if (!snapshot->RunPending)
            snapshot->BeginRunWork();
}

void TComparableSnapshot::RunWorkEnded()
{
    // Nothing yet: what the run changed is taken when the user is about to act, or at the close.
}

void TComparableSnapshot::UserActs()
{
    // What is done while run work is on the stack is the run's, as everything done then.
    if (TChangeJournal::RunAtWork())
        return;
    for (const TComparableSnapshot* snapshot : OpenSnapshots())
        if (snapshot->RunPending) {
            AbsorbRunWork();
            return;
        }
}

void TComparableSnapshot::AbsorbRunWork()
{
    bool structureChanged = false;
    const std::vector<const void*> addresses = TChangeJournal::TakeRunTouched(structureChanged);
    std::vector<const TMapObject*> touched;
    touched.reserve(addresses.size());
    std::unordered_set<const void*> seen;
    for (const void* address : addresses)
        if (seen.insert(address).second)
            if (const TMapObject* object = LiveObject(address))
                touched.push_back(object);
    for (TComparableSnapshot* snapshot : OpenSnapshots())
        if (snapshot->RunPending)
            snapshot->Absorb(touched, structureChanged);
}

void TComparableSnapshot::BeginRunWork()
{
    if (RunUnknown || Project == nullptr || Objects == nullptr)
        return;
    // A snapshot that outlived its project (a dialog object kept past File > New) images nothing.
    if (Project != Session().Project.CurrentProject) {
        RunUnknown = true;
        return;
    }
    RunPending = RunWorked = true;
    RunPendingSince = ProjectChangeStamp();
    BeforeRun.clear();
    try {
        RunUnknown = !ComparableHeaderBytes(*Project, BeforeRunHeader);
        for (const TMapObject* object : UserObjects()) {
            std::string bytes;
            if (RunUnknown || !ComparableObjectBytes(*Project, *object, bytes)) {
                RunUnknown = true;
                return;
            }
            BeforeRun[KeyOf(*object)] = std::move(bytes);
        }
    } catch (const std::exception&) {
        RunUnknown = true;
    }
}

void TComparableSnapshot::IndexOpening() const
{
    if (!OpeningIndex.empty() || Objects == nullptr)
        return;
    OpeningIndex.reserve(Objects->Keys.size());
    for (std::size_t i = 0; i < Objects->Keys.size(); ++i)
        OpeningIndex.emplace(Objects->Keys[i], i);
}

void TComparableSnapshot::Absorb(const std::vector<const TMapObject*>& touched, bool structureChanged)
{
    RunPending = false;
    if (RunUnknown)
        return;
    IndexOpening();
    try {
        std::string header;
        if (!ComparableHeaderBytes(*Project, header)) {
            RunUnknown = true;
            return;
        }
        // A header the user changed stays his; otherwise it is the run's.
        if (Header == BeforeRunHeader)
            Header = std::move(header);
        std::string bytes;
        if (structureChanged) {
            // The run made or removed objects. When the user's list changed too, nothing tells whose
            // each change is.
            if (TChangeJournal::UserStructureStamp() > Stamp) {
                RunUnknown = true;
                return;
            }
            std::unordered_set<TComparableKey, TComparableKeyHash> listed;
            for (const TMapObject* object : MapObjectList().Items()) {
                const TComparableKey key = KeyOf(*object);
                listed.insert(key);
                if (!OpeningIndex.contains(key) && !RunMade.contains(key)) {
                    if (!ComparableObjectBytes(*Project, *object, bytes)) {
                        RunUnknown = true;
                        return;
                    }
                    RunMade[key] = bytes;
                }
            }
            for (const auto& [key, index] : OpeningIndex)
                if (!listed.contains(key))
                    RunRemoved.insert(key);
            std::erase_if(RunMade, [&listed](const auto& made) { return !listed.contains(made.first); });
        }
        // The user's objects imaged as the run work began are looked at whether the journal saw the run go
        // through them or not (a value a cable brought in).
        std::vector<const TMapObject*> candidates = touched;
        for (const TMapObject* object : UserObjects())
            if (BeforeRun.contains(KeyOf(*object)) && std::find(touched.begin(), touched.end(), object) == touched.end())
                candidates.push_back(object);
        std::string base;
        std::string patched;
        for (const TMapObject* object : candidates) {
            const TComparableKey key = KeyOf(*object);
            if (!BaseBytes(key, base))
                continue;
            if (!ComparableObjectBytes(*Project, *object, bytes)) {
                RunUnknown = true;
                return;
            }
            if (const auto before = BeforeRun.find(key); before != BeforeRun.end() && before->second != base) {
                // The user changed it too: only the fields the run changed become the run's.
                if (bytes != before->second && PatchedObjectFields(base, before->second, bytes, patched))
                    RunMade[key] = patched;
            } else if (bytes != base) {
                RunMade[key] = bytes;
            }
        }
    } catch (const std::exception&) {
        RunUnknown = true;
    }
    BeforeRun.clear();
}

bool TComparableSnapshot::BaseBytes(const TComparableKey& key, std::string& bytes) const
{
    if (const auto made = RunMade.find(key); made != RunMade.end()) {
        bytes = made->second;
        return true;
    }
    const auto found = OpeningIndex.find(key);
    if (found == OpeningIndex.end() || RunRemoved.contains(key))
        return false;
    bytes = ObjectBytesAt(*Objects, found->second);
    return true;
}

std::shared_ptr<const TComparableObjects> TComparableSnapshot::BaseObjects() const
{
    if (!RunWorked)
        return Objects;
    IndexOpening();
    // The opening's objects in their order with the run's bytes, then those the run made.
    auto base = std::make_shared<TComparableObjects>();
    std::ostream out(&base->Image);
    std::string head;
    Objects->Image.CopyBytes(0, Objects->Starts.empty() ? 0 : Objects->Starts[0], head);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    const auto append = [&](const TComparableKey& key, const std::string& bytes) {
        base->Starts.push_back(base->Image.Size());
        base->Keys.push_back(key);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    std::string bytes;
    for (std::size_t i = 0; i < Objects->Keys.size(); ++i)
        if (BaseBytes(Objects->Keys[i], bytes))
            append(Objects->Keys[i], bytes);
    for (const auto& [key, made] : RunMade)
        if (!OpeningIndex.contains(key))
            append(key, made);
    base->Starts.push_back(base->Image.Size());
    return out ? base : nullptr;
}

std::vector<const TMapObject*> TComparableSnapshot::UserObjects() const
{
    std::vector<const TMapObject*> objects;
    std::unordered_set<const void*> seen;
    const auto add = [&](const void* address) {
        if (address == nullptr || !seen.insert(address).second)
            return;
        if (const TMapObject* object = LiveObject(address))
            objects.push_back(object);
    };
    for (const TMapObject* object : Watched)
        add(object);
    for (const TMapObject* own : {static_cast<const TMapObject*>(Project->RotationPoint),
                                  static_cast<const TMapObject*>(Project->MapGrid),
                                  static_cast<const TMapObject*>(Project->Compass)})
        add(own);
    TChangeJournal::ForEachUserNoteSince(Stamp, add);
    return objects;
}

bool TComparableSnapshot::Take(TProject& project)
{
    Open();
    Project = &project;
    Watched.clear();
    Current.reset();
    BeforeRun.clear();
    RunMade.clear();
    RunRemoved.clear();
    OpeningIndex.clear();
    RunWorked = RunUnknown = false;
    Stamp = ProjectChangeStamp();
    Structure = TChangeJournal::StructureStamp();
    // Taken while run work is on the stack: what it does from here on is the run's.
    RunPending = TChangeJournal::RunAtWork();
    RunWorked = RunPending;
    RunPendingSince = Stamp;
    Objects = CurrentComparableObjects(project);
    Rest = project.RestObjectsImage;
    if (Objects == nullptr || !ComparableHeaderBytes(project, Header))
        return false;
    BeforeRunHeader = Header;
    return true;
}

void TComparableSnapshot::Watch(const TMapObject& object)
{
    Watched.push_back(&object);
}

bool TComparableSnapshot::SameObjects(const TComparableObjects& now, const TComparableObjects& base) const
{
    if (now.Image.SameBytes(base.Image))
        return true;
    // After a run the objects may differ from the opening in what the run had made and the dialog's
    // edits reset (a result, the model's run state): no change of the user's.
    return Rest != nullptr && !Rest->Image.SameBytes(base.Image) && SameButForRunMadeFields(Rest->Image, base.Image, now.Image);
}

bool TComparableSnapshot::SameUserObjects() const
{
    std::unordered_map<TComparableKey, std::size_t, TComparableKeyHash> restIndex;
    std::string now;
    std::string base;
    for (const TMapObject* object : UserObjects()) {
        const TComparableKey key = KeyOf(*object);
        if (!BaseBytes(key, base))
            return false; // one the user made
        if (!ComparableObjectBytes(*Project, *object, now))
            return false;
        if (now == base)
            continue;
        // What the run before the dialog had made and the dialog's edits reset is no change of the user's.
        if (Rest == nullptr)
            return false;
        if (restIndex.empty())
            for (std::size_t i = 0; i < Rest->Keys.size(); ++i)
                restIndex.emplace(Rest->Keys[i], i);
        const auto rest = restIndex.find(key);
        if (rest == restIndex.end())
            return false;
        const std::string restBytes = ObjectBytesAt(*Rest, rest->second);
        if (restBytes == base || !SameObjectButForRunMadeFields(restBytes, base, now))
            return false;
    }
    return true;
}

bool TComparableSnapshot::SameNow()
{
    CloseStamp = ProjectChangeStamp();
    Current.reset();
    if (Project == nullptr || Objects == nullptr || RunUnknown)
        return false;
    if (RunPending)
        AbsorbRunWork();
    if (RunUnknown)
        return false;
    std::string header;
    if (!ComparableHeaderBytes(*Project, header) || header != Header)
        return false;
    if (RunWorked) {
        IndexOpening();
        if (TChangeJournal::UserStructureStamp() <= Stamp)
            return SameUserObjects();
        // The user's list changed: the whole image, against the opening's with the run's change.
        const std::shared_ptr<const TComparableObjects> base = BaseObjects();
        const std::shared_ptr<const TComparableObjects> now = CurrentComparableObjects(*Project);
        return base != nullptr && now != nullptr && SameObjects(*now, *base);
    }
    if (TChangeJournal::StructureStamp() == Structure) {
        // The list is as it was: only the journal's objects and the watched ones can differ, each from
        // its own bytes at the opening; and the project's pivot, grid and compass, which the turning and
        // placing dialogs set directly.
        std::vector<const void*> suspects(Watched.begin(), Watched.end());
        for (const TMapObject* own : {static_cast<const TMapObject*>(Project->RotationPoint),
                                      static_cast<const TMapObject*>(Project->MapGrid),
                                      static_cast<const TMapObject*>(Project->Compass)})
            if (own != nullptr)
                suspects.push_back(own);
        TChangeJournal::ForEachSince(Stamp, [&suspects](const void* object) { suspects.push_back(object); });
        bool same = true;
        for (const void* suspect : suspects) {
            const auto* object = static_cast<const TMapObject*>(suspect);
            const int index = MapObjectList().IndexOf(object);
            std::string bytes;
            if (index < 0 || static_cast<std::size_t>(index) + 1 >= Objects->Starts.size() ||
                !ComparableObjectBytes(*Project, *object, bytes)) {
                same = false;
                break;
            }
            const auto at = static_cast<std::size_t>(index);
            if (bytes.size() != Objects->Starts[at + 1] - Objects->Starts[at] ||
                !Objects->Image.SameBytesAt(Objects->Starts[at], bytes)) {
                same = false;
                break;
            }
        }
        if (same) {
            Current = Objects;
            return true;
        }
    }
    const std::shared_ptr<const TComparableObjects> now = CurrentComparableObjects(*Project);
    if (now == nullptr || !SameObjects(*now, *Objects))
        return false;
    Current = now;
    return true;
}

void TComparableSnapshot::Resume()
{
    if (Project == nullptr)
        return;
    // Clearing the mark moved the stamp, not the objects: the image SameNow found still holds them.
    bool touched = false;
    TChangeJournal::ForEachSince(CloseStamp, [&touched](const void*) { touched = true; });
    if (Current != nullptr && !touched && TChangeJournal::StructureStamp() <= CloseStamp) {
        Project->KeptObjectsImage = Current;
        Project->KeptObjectsStamp = ProjectChangeStamp();
    }
    if (Project->RestObjectsImage == nullptr)
        Project->RestObjectsImage = Rest;
}

bool WriteComparableProjectImage(TProject& project, TProjectImage& image)
{
    std::ostream stream(&image);
    return WriteComparableHeader(project, stream) && WriteComparableObjects(project, stream);
}

bool WriteProjectToStream(TProject& project, std::ostream& stream)
{
    try {
        return WriteProjectTypeLabel(stream) && project.SaveToStream(stream);
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveProjectImage(const TProjectImage& image, const std::string& path, std::string& problem)
{
    return ReplaceFile(
        path,
        [&image](TCheckedFile& file) {
            return image.ForEachBlock(
                [&file](const char* data, std::size_t length) { return file.Write(std::string_view(data, length)); });
        },
        problem);
}

std::vector<std::string> WhatSavingLeavesOut()
{
    std::vector<std::string> texts;
    for (const TMapObject* object : MapObjectList().Items())
        if (std::string text = object->SavingLeavesOut(); !text.empty())
            texts.push_back(std::move(text));
    return texts;
}

bool SaveProjectFile(TProject& project, const std::string& path, std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    // The whole file is made in memory first: nothing touches the disc unless every object wrote itself.
    TProjectImage image;
    std::ostream out(&image);
    if (!WriteProjectToStream(project, out))
        return fail("the project could not be written");
    // A file that opening would refuse is never put in place of the old one.
    if (const std::string why = ProjectFileSizeProblem(static_cast<std::int64_t>(image.Size())); !why.empty())
        return fail(why);

    if (std::string why; !SaveProjectImage(image, path, why))
        return fail(why);
    // What an earlier save killed half way left beside the project goes with this one.
    RemoveStaleReplaceTemporaries(path);
    project.SetModified(false);
    project.SetFileName(path);
    return true;
}

// ---- Opening ------------------------------------------------------------------------------------------

std::unique_ptr<TProject> ReadProjectFromStream(std::istream& stream, const std::string& fileName)
{
    if (!ReadProjectTypeLabel(stream))
        return nullptr;
    return std::make_unique<TProject>(stream, fileName);
}

std::unique_ptr<TProject> OpenProjectFile(const std::string& path, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error != nullptr)
            *error = "the file cannot be opened";
        return nullptr;
    }
    std::unique_ptr<TProject> project = ReadProjectFromStream(file, path);
    if (project != nullptr && project->LoadOK)
        Session().Program.Folders.ProjectFolder = ExtractDirectory(path);
    return project;
}

TProject::TProject(std::istream& stream, const std::string& fileName) : TProject(800, 600, NoOwnedObjects{})
{
    SetFileName(fileName);
    OpenFromStream(stream);
}

void TProject::SetFileName(const std::string& fileName)
{
    FileName = fileName;
    Paths = TPathResolver(fileName);
}

void TProject::OpenFromStream(std::istream& stream)
{
    // The place where reading stopped, for the message that tells the user the file is damaged.
    const auto noteStop = [&] {
        if (LoadOK || LoadStoppedAt >= 0)
            return;
        stream.clear();
        LoadStoppedAt = static_cast<int64_t>(stream.tellg());
    };
    // Each part of the load goes on only while the program has not been asked to end.
    const auto goOn = [this] {
        if (LoadOK && LoadStoppedBySignal())
            LoadOK = false;
        return LoadOK;
    };
    try {
        BeginLoad();
        ReadHeader(stream);
        noteStop();
        if (goOn())
            ReadProjectData();
        noteStop();
        TLegacyStream legacy(this, stream);
        if (goOn())
            ReadObjects(stream, legacy);
        if (!LoadStopSignal.empty())
            return;
        noteStop();
        if (goOn())
            ApplyLegacyReadFixups(legacy);
        if (goOn())
            AssignOwnedObjects();
        if (goOn())
            ResolveObjectLinks();
        if (!LoadStopSignal.empty())
            return;
        if (Clock == nullptr || ProjectStatus == nullptr || Atmosphere == nullptr)
            LoadOK = false;
        // An object the project must own, or one that another names, is missing: the objects read end
        // where the stream stands.
        noteStop();
        if (!LoadOK)
            return;
        ReadTrailer(stream);
        if (goOn() && Version < TaggedFormatVersion)
            FinishLegacyLoad();
        if (goOn())
            NotifyLinksResolved();
        if (goOn()) {
            for (const std::string& note : LoadNotes) {
                ShowPlainMessage(note);
                NoteMessageShown();
            }
            EndLoad();
        }
    } catch (const std::exception&) {
        // Whatever was read stays in the object list; the caller deletes the project with it.
        LoadOK = false;
    }
}

void TProject::BeginLoad()
{
    CurrentShellView().ClearObjectLists();
    NotifyChanges = false;
    Modified = false;
    Destroying = false;
    ExceptionReported = false;
    ModifiedWhileLoading = false;
    LoadOK = true;
    LoadRefusal.clear();
    LoadNotes.clear();
    OwnerText.clear();
}

void TProject::ReadHeader(std::istream& stream)
{
    Zoom = 1.0f;
    VersionText.clear();
    OwnerText = NotSpecifiedText;
    SaveDate = NotSpecifiedText;
    Session().Program.Folders.ImageInputFolder = ProgramFolder();
    uint8_t outputMode = 0;
    const bool read = ReadValue(stream, Version) && ReadValue(stream, MapWidth) && ReadValue(stream, MapHeight) &&
        ReadFlag(stream, LockPositions) && ReadValue(stream, FileZoom) && ReadValue(stream, LineWidth) &&
        ReadValue(stream, outputMode) && ReadValue(stream, ScrollX) && ReadValue(stream, ScrollY);
    OutputMode = outputMode;
    if (!read) {
        LoadOK = false;
        return;
    }
    ReadHeaderExtension(stream);
}

void TProject::ReadHeaderExtension(std::istream& stream)
{
    if (Version < CategoryFlagsVersion) {
        CategoryVisible.fill(true);
    } else {
        for (bool& visible : CategoryVisible)
            if (!ReadFlag(stream, visible)) {
                LoadOK = false;
                return;
            }
        if (Version >= HeaderTextsVersion) {
            // A text whose length is out of range is not read: it stays "Not specified" and the stream
            // stays just behind its length.
            ReadStreamString(stream, OwnerText);
            if (stream)
                ReadStreamString(stream, SaveDate);
            if (!stream) {
                LoadOK = false;
                return;
            }
        }
    }
}

void TProject::ReadProjectData()
{
    ShellView& view = CurrentShellView();
    // A map size out of range names the field, not only the byte where reading stopped.
    for (const auto& [field, size] : {std::pair<const char*, int32_t>{"width", MapWidth}, {"height", MapHeight}})
        if ((size < MinimumMapSize || size > MaximumMapSize) && LoadRefusal.empty()) {
            LoadRefusal = std::string("its map ") + field + " of " + std::to_string(size) +
                " pixels lies outside the allowed range of " + std::to_string(MinimumMapSize) + " to " +
                std::to_string(MaximumMapSize) + " pixels";
            LoadOK = false;
        }
    if (!(FileZoom >= 0.25f && FileZoom <= 8.0f))
        FileZoom = 1.0f;
    InverseZoom = 1.0f / FileZoom;
    MapWidth = std::max(MapWidth, view.ScrollBoxClientWidth());
    MapHeight = std::max(MapHeight, view.ScrollBoxClientHeight());
    MapRect = TRect{0, 0, MapWidth, MapHeight};
    if (Version > ProjectFormatVersion) {
        ShowPlainMessage(NewerVersionText);
        view.ClearStartupLoadFlag();
        LoadOK = false;
    }
    SavedLockPositions = LockPositions;
    // The working state of a new project.
    SelectionCount = 0;
    PointerPos = AnchorPos = TPoint{0, 0};
    MapTool = PreviousMapTool = ToolCode(TMapTool::Pointer);
    PopupMenu.Clear();
    HoverObject = nullptr;
    Clock = nullptr;
    ProjectStatus = nullptr;
    RotationPoint = nullptr;
    RealTimeServer = nullptr;
    Atmosphere = nullptr;
}

void TProject::ReadObjects(std::istream& stream, TLegacyStream& legacy)
{
    if (Version < TaggedFormatVersion) {
        // The count must leave room for that many objects in what remains of the file.
        int32_t count = 0;
        if (!legacy.ReadCount(count, MinimumLegacyObjectBytes, 1)) {
            LoadOK = false;
            return;
        }
        for (int32_t i = 0; i < count && LoadOK; ++i) {
            if (LoadStoppedBySignal()) {
                LoadOK = false;
                return;
            }
            // An unknown kind leaves the reader inside a record it cannot measure: the file cannot be
            // read any further.
            if (ReadLegacyObject(this, legacy) == nullptr || !legacy.Ok)
                LoadOK = false;
        }
        // A value refused is the byte at fault, not the place where reading stopped.
        if (!LoadOK && legacy.RefusedAt >= 0)
            LoadStoppedAt = legacy.RefusedAt;
        LoadOK = LoadOK && MapObjectList().Count() > 0;
        return;
    }
    TProjectStream objects(this, stream);
    // The object of the last record (nothing is deleted while the objects are read).
    const TMapObject* lastMade = nullptr;
    // The kinds of which a project holds one, read so far: a second record of one is damage (a record or
    // a file repeated), which would leave an object that no part of the program finds.
    std::vector<uint8_t> heldOnce;
    objects.ReadProject(
        [this, &lastMade, &heldOnce](TProjectStream& reader, uint8_t kind) {
            // A stop at a signal ends the reading as a record that cannot be read does.
            if (LoadStoppedBySignal()) {
                reader.Ok = false;
                return false;
            }
            if (KindHasTrait(kind, TKindTrait::OnePerProject)) {
                if (std::find(heldOnce.begin(), heldOnce.end(), kind) != heldOnce.end()) {
                    reader.RefuseAt(reader.RecordStart);
                    return false;
                }
                heldOnce.push_back(kind);
            }
            lastMade = CreateObjectOfKind(reader.Project, reader, kind);
            return lastMade != nullptr;
        },
        LoadOK, ShowPlainMessage);
    // The tagged reader takes the rest of the file at once: the byte it found damaged, else the last field
    // it could read, tells where.
    if (!LoadOK && LoadStopSignal.empty())
        LoadStoppedAt = objects.StartPosition + (objects.DamagedAt >= 0 ? objects.DamagedAt : objects.LastFieldEnd);
    if (!LoadOK || lastMade == nullptr)
        return;
    // The file ends between two fields of its last record, which gave the values it lacks their
    // defaults, or, in a version that ends with a trailer, without it: cut short there, or an older file.
    // Either way it is told once the project has opened, and saving asks first.
    const std::int64_t end = objects.StartPosition + objects.LastFieldEnd;
    const bool defaultsGiven = objects.TrailingDefaults > 0;
    if (Version >= TrailerFormatVersion && !objects.TrailerFollows)
        LoadNotes.push_back(MissingTrailerText(FileName, end, lastMade->GetDisplayName(), defaultsGiven));
    else if (defaultsGiven)
        LoadNotes.push_back(ShortLastRecordText(FileName, end, lastMade->GetDisplayName()));
    // What no object took is not saved again: told once, where it begins.
    if (objects.UnreadFieldTotal > 0)
        LoadNotes.push_back(
            UnreadFieldsText(FileName, objects.StartPosition + objects.FirstUnreadAt, objects.UnreadFieldTotal));
}

bool TProject::LoadStoppedBySignal()
{
    if (LoadStopSignal.empty() && TerminationRequested())
        LoadStopSignal = TerminationSignalReceived();
    return !LoadStopSignal.empty();
}

void TProject::ApplyLegacyReadFixups(TLegacyStream& legacy)
{
    if (Version >= TaggedFormatVersion)
        return;
    const int version = Version;
    WalkObjects(LoadOK, [&](TMapObject* object) {
        object->FinishLegacyRead(legacy, version);
        if (!legacy.Ok)
            LoadOK = false;
    });
}

void TProject::AssignOwnedObjects()
{
    Atmosphere = FindOrMakeAtmosphere(*this, Version >= TaggedFormatVersion);
    // The kind byte of a damaged record may name another class: each is taken only when it is one.
    Clock = dynamic_cast<TClock*>(FindMapObjectOfKind(TKind::Clock));
    ProjectStatus = dynamic_cast<TProjectStatus*>(FindMapObjectOfKind(TKind::ProjectStatus));
    MapSurface = dynamic_cast<TGroundSurface*>(FindMapObjectOfKind(TKind::MapSurface));
    MapGrid = dynamic_cast<TMapGrid*>(FindMapObjectOfKind(TKind::MapGrid));
    Compass = dynamic_cast<TCompass*>(FindMapObjectOfKind(TKind::Compass));
    RotationPoint = dynamic_cast<TRotationPoint*>(FindMapObjectOfKind(TKind::RotationPoint));
    RealTimeServer = FindMapObjectOfKind(TKind::RealTimeAutomationServer);
    if (Clock == nullptr || ProjectStatus == nullptr || MapSurface == nullptr || MapGrid == nullptr ||
        Compass == nullptr || RotationPoint == nullptr)
        LoadOK = false;
}

void TProject::ResolveObjectLinks()
{
    WalkObjects(LoadOK, [](TMapObject* object) { object->ResolveLinks(); });
}

void TProject::ReadTrailer(std::istream& stream)
{
    if (stream) {
        const std::streampos here = stream.tellg();
        stream.seekg(0, std::ios::end);
        const std::streampos end = stream.tellg();
        stream.seekg(here);
        if (here >= 0 && end >= 0 && here < end - std::streamoff(1)) {
            uint8_t ignored = 0;
            if (ReadValue(stream, ignored) && stream.tellg() < end - std::streamoff(1)) {
                std::string text;
                if (ReadStreamString(stream, text))
                    VersionText = text;
            }
        }
    }
    if (VersionText.empty())
        VersionText = UnnamedVersionText;
}

void TProject::FinishLegacyLoad()
{
    MakeObjectNamesUnique();
    // One walk per group: the map surface, the surface-layer model, then every object. A walk starts
    // again when a call changes the number of objects in the list.
    const auto walk = [this](auto selects) {
        TObjectList& list = MapObjectList();
        int restarts = 0;
        try {
            for (int i = 0; i < list.Count() && LoadOK; ++i) {
                TMapObject* object = list.At(i);
                if (!selects(object))
                    continue;
                const int before = list.Count();
                object->FinishLoading();
                if (list.Count() != before) {
                    if (++restarts > MaximumWalkRestarts) {
                        LoadOK = false;
                        return;
                    }
                    i = -1;
                }
            }
        } catch (const std::exception&) {
            LoadOK = false;
        }
    };
    bool surfaceDone = false;
    walk([&](TMapObject* object) {
        if (surfaceDone || object->Kind != TKind::MapSurface)
            return false;
        surfaceDone = true;
        return true;
    });
    bool modelDone = false;
    walk([&](TMapObject* object) {
        if (modelDone || object->Kind != TKind::MOSurfaceLayerModel)
            return false;
        modelDone = true;
        return true;
    });
    walk([](TMapObject*) { return true; });
}

void TProject::NotifyLinksResolved()
{
    WalkObjects(LoadOK, [](TMapObject* object) { object->AfterLinksResolved(); });
}

void TProject::EndLoad()
{
    // The load ends with a redraw of the whole map: one asked for while reading would draw it twice.
    Queue.Remove(WM_USER_REPAINT);
    CurrentEventPump().ProcessMessages();
    ApplyLoadedZoom();
    // The map bitmap is made now, so that a map too large for the memory at hand fails the load with a
    // message instead of ending the program at the first redraw. A legal map may take 576 MB.
    const std::int64_t mapBytes = std::int64_t{MapWidth} * MapHeight * 4;
    const std::string mapText = std::to_string(MapWidth) + " x " + std::to_string(MapHeight) + " pixels, " +
        std::to_string((mapBytes + 500000) / 1000000) + " MB";
    if (mapBytes >= LargeMapBytes)
        CurrentShellView().AddLogLine("Map bitmap: " + mapText + ".");
    bool made = false;
    try {
        made = MakeMapBitmap();
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        ShowPlainMessage("There is not enough memory for the map bitmap (" + mapText + ").");
        LoadOK = false;
        return;
    }
    NotifyChanges = true;
    SendMessage(WM_USER_RESET_REQUEST);
    SavedVersion = Version;
    Version = ProjectFormatVersion;
    // Files of the tagged stream without a trailer are no older format: saved again, they gain it.
    Modified = ModifiedWhileLoading || (MarkOlderProjectsModified() && SavedVersion < TaggedFormatVersion);
    ModifiedWhileLoading = false;
    RememberDataFolders();
    RedrawMap();
}

void TProject::ApplyLoadedZoom()
{
    Zoom = FileZoom;
    InverseZoom = 1.0f / Zoom;
}

void TProject::RememberDataFolders()
{
    // The folders of the data files follow from the data devices; the project-files folder is set by
    // whoever knows the file's name (OpenProjectFile).
    RememberDeviceFolders();
}

std::string FileAccessProblem(const std::string& path)
{
    const QFileInfo file(QString::fromStdString(path));
    if (!file.exists())
        return "no such file";
    if (file.isDir())
        return "it is a folder";
    if (!file.isReadable())
        return "no permission to read it";
    return "it cannot be read";
}

std::string ShortLastRecordText(const std::string& fileName, std::int64_t end, const std::string& objectName)
{
    return "The project file " + (fileName.empty() ? std::string() : "\"" + fileName + "\" ") + "ends at byte " +
        std::to_string(end) + " without the last values of " + objectName + ": they were given their defaults.";
}

std::string MissingTrailerText(const std::string& fileName, std::int64_t end, const std::string& objectName,
                               bool defaultsGiven)
{
    const std::string file = "The project file " + (fileName.empty() ? std::string() : "\"" + fileName + "\" ");
    const std::string missing = " without its end mark: any objects saved after " + objectName + " are missing.";
    if (defaultsGiven)
        return file + "ends at byte " + std::to_string(end) + " without the last values of " + objectName +
            ", which were given their defaults, and" + missing;
    return file + "ends at byte " + std::to_string(end) + " after " + objectName + "," + missing;
}

std::string UnreadFieldsText(const std::string& fileName, std::int64_t first, std::size_t count)
{
    const std::string file =
        fileName.empty() ? std::string("In the project file") : "In the project file \"" + fileName + "\"";
    const bool one = count == 1;
    return file + ", from byte " + std::to_string(first) + " no object took " + std::to_string(count) +
        (one ? " value: it is" : " values: they are") + " left out when the project is saved.";
}

std::string ProjectLoadProblem(const TProject* project)
{
    if (project == nullptr)
        return "it is not a Vortisan project file";
    if (!project->LoadStopSignal.empty())
        return "the program was asked to end (" + project->LoadStopSignal + ") while it was read";
    if (!project->LoadRefusal.empty())
        return project->LoadRefusal;
    if (project->LoadStoppedAt >= 0)
        return "damaged at byte " + std::to_string(project->LoadStoppedAt);
    return "it is damaged";
}
