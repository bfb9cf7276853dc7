/*
 * Places a picture on the map and keeps it in two forms: Picture, the pixels in reference
 * coordinates that go into the file, and Display, its scaled and rotated rendering, whose first
 * pixel lies at BoundingOrigin. Resizing, rotating and scaling render Display again from Picture,
 * while a flood fill paints both. Owned shapes follow the image's position and mode and are found
 * by the colour under a point. Loading gathers their ids first; ResolveLinks turns them into
 * pointers once the objects exist.
 */
#include "shapes/TImportedImage.h"

#include "mapobjects/MapIcons.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/WideFieldNumbers.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TMapTools.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "shapes/ImagePicture.h"
#include "shapes/TMapShape.h"
#include "shapes/TMapSurface.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t ImageLayer = 3;
constexpr int PictureField = 15;
constexpr int FillCountField = 17;
// Angle differences up to this count as no rotation and do not cause a new rendering.
constexpr double AngleTolerance = 1e-10;
// The hourglass shown on the map while the display is made.
constexpr int HourglassCursor = -11;
// Field header and length of a bitmap file image: the legacy stream holds the file as it is.
constexpr std::size_t MinimumBitmapFile = BitmapFileHeaderSize + 12;

// Forces full opacity, so a partly transparent drawing colour still paints solid.
QRgb OpaqueRgb(const QColor& color)
{
    return 0xFF000000u | (color.rgb() & 0x00FFFFFFu);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

int32_t& TImportedImage::Counter()
{
    // The number lives in the session's program state; handing out a reference lets a load replace
    // it and a copy raise it.
    return Session().Program.KindStates.Of<TKindNumber<TImportedImage>>().Value;
}

// Shared by the constructors and run after the base is built, since it replaces values set there,
// such as the ShowsNotEnabledNotice that TBasicShape turns off for a new shape.
void TImportedImage::SetImageDefaults()
{
    Kind = KindCode(TKind::ImportedImage);
    Layer = ImageLayer;
    Selectable = true;
    GivenModeAllowed = true;
    ShowsNotEnabledNotice = true;
    BaseName = TypeLabel;
}

// Both corners are the same point, so the frame has just its minimum sides until TakePictureSize
// gives it the picture's. A failed load leaves that small frame, and Register then has the object
// deleted.
TImportedImage::TImportedImage(TProject* project, const std::string& fileName, TPoint at)
    : TBasicShape(project, nullptr, at.x, at.y, at.x, at.y)
{
    SetImageDefaults();
    if (project != nullptr)
        GivenMode = project->OutputMode;
    Name = UniqueObjectName(TypeLabel);
    FileName = fileName;
    const bool loaded = LoadPicture(fileName);
    if (loaded)
        TakePictureSize(at);
    Register(loaded);
}

// Checks run from cheap to costly: the name, the decoding, the project's total for pictures, and
// last the question about damaged data. Each refusal returns false with Picture null, so no
// rejected pixels stay in the object while it waits for deletion.
bool TImportedImage::LoadPicture(const std::string& fileName)
{
    Prompter& prompter = CurrentPrompter();
    if (fileName.size() < 2) {
        prompter.MessageBox(FileNotValidText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        return false;
    }
    std::string reason;
    std::string damage;
    Picture = LoadPictureFile(fileName, &reason, &damage);
    if (Picture.isNull()) {
        prompter.MessageBox(ImageNotValidText + "\n'" + fileName + "': " + reason + ".", PlainMessageCaption,
                            Prompter::Buttons::OK, Prompter::Icon::Error);
        return false;
    }
    // The pictures of a project together stay within what its file may hold for pictures: a project
    // that could be saved but never opened again is not made here.
    const int64_t stored = StoredPictureBytes(Picture.width(), Picture.height()) + OtherPicturesStoredBytes();
    const int64_t allowed = MaxStoredPictureBytes(PicturePixelLimit());
    if (stored > allowed) {
        Picture = QImage();
        prompter.MessageBox(TooLargeForProjectText + "\nWith it, the project's pictures would take " +
                                std::to_string(stored) + " bytes of its file; a project file holds at most " +
                                std::to_string(allowed) + " bytes of pictures.",
                            PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        return false;
    }
    // A picture whose data end early or are damaged is taken only when the user wants what was read.
    if (!damage.empty() && prompter.MessageBox(IncompletePictureText + damage + ".\n" + KeepIncompleteText,
                                               PlainMessageCaption, Prompter::Buttons::YesNo,
                                               Prompter::Icon::Warning) != IDYES) {
        Picture = QImage();
        return false;
    }
    // A fresh import is unrotated and at full size, so the display is the picture itself and needs
    // no rendering.
    Display = Picture.copy();
    return true;
}

int64_t TImportedImage::OtherPicturesStoredBytes() const
{
    int64_t bytes = 0;
    // Leaves out this image, whose size LoadPicture adds itself; counting it here too would charge
    // it twice.
    for (TMapObject* object : MapObjectList().Items())
        if (const auto* image = dynamic_cast<const TImportedImage*>(object); image != nullptr && image != this)
            if (image->IsLoaded())
                bytes += StoredPictureBytes(image->Picture.width(), image->Picture.height());
    return bytes;
}

// Makes area and reference sides equal to the picture's size, so one picture pixel covers one map
// pixel. The outline must come before UpdateScaledGeometry, which takes the bounding rectangle
// from it.
void TImportedImage::TakePictureSize(TPoint at)
{
    ExactPosition = ToDoublePoint(at);
    Position = at;
    PreviousPosition = ReferencePosition = ExactPosition;
    AreaWidth = ReferenceWidth = ShapeReferenceWidth = Picture.width();
    AreaHeight = ReferenceHeight = ShapeReferenceHeight = Picture.height();
    BoundingOrigin = at;
    SetAngle(0.0);
    A11 = A12 = Cosine;
    A21 = A22 = Sine;
    ComputeOutline();
    UpdateScaledGeometry();
    BuildRegion();
}

void TImportedImage::Register(bool loaded)
{
    // A failed import joins the project too and leaves it through the posted deletion; the
    // question about the map's size is asked only for a loaded picture.
    AddToProject(true);
    if (!loaded) {
        // Deleted at the next safe point: the import is undone.
        if (Project != nullptr)
            Project->PostMessage(WM_USER_DELETE_OBJECT, 0, 0, this);
        return;
    }
    QueryResizeMap();
}

// The copy has pixels of its own, so painting one image leaves the other alone. Owned shapes and
// recorded fill points stay with the source. AngleAtPress takes the source's angle because the
// copied display was made for it.
TImportedImage::TImportedImage(const TImportedImage& source)
    : TBasicShape(source), FreeResize(false), PositionLocked(source.PositionLocked), FileName(source.FileName),
      SparePoint(source.SparePoint), AngleAtPress(source.Angle), BoundingOrigin(source.BoundingOrigin),
      BoundingRect(source.BoundingRect), Picture(source.Picture.copy()), Display(source.Display.copy())
{
    SetImageDefaults();
    Name = TypeLabel + " " + std::to_string(++Counter());
    ComputeOutline();
    BuildRegion();
    AddToProject(false);
}

// Reads values strictly in file order, as this format has no field numbers: moving, adding or
// dropping a read shifts everything after it. The display is not made here but at the end of
// FinishLegacyRead, when the remaining parts have been read.
TImportedImage::TImportedImage(TProject* project, TLegacyStream& legacy) : TBasicShape(project, legacy)
{
    SetImageDefaults();
    auto fail = [&] { FailLoad(legacy.Ok); };
    int32_t counter = 0;
    legacy.ReadInt32(counter);
    Counter() = counter;
    legacy.ReadBool(PaintMode);
    legacy.ReadBool(FreeResize);
    legacy.ReadBool(Drawing);
    legacy.ReadBool(Resized);
    legacy.ReadPoint(SparePoint);
    legacy.ReadDouble(ShapeReferenceWidth);
    legacy.ReadDouble(ShapeReferenceHeight);
    legacy.ReadDouble(A11);
    legacy.ReadDouble(A21);
    legacy.ReadDouble(A12);
    legacy.ReadDouble(A22);
    legacy.ReadPoint(BoundingOrigin);
    legacy.ReadStruct(BoundingRect);
    // Done before the rectangle is used, because RebuildDisplay takes the size of the rendering
    // from it.
    CheckFileBounds(legacy.Ok);
    legacy.ReadDouble(AngleAtPress);
    // The picture is a bitmap file image whose length only its own header gives: checked against the
    // bytes left before it is read.
    uint8_t header[BitmapFileHeaderSize] = {};
    if (legacy.ReadBytes(header, sizeof header)) {
        const uint32_t length = BitmapFileLength(header, sizeof header);
        const int64_t remaining = legacy.BytesRemaining();
        // The minimum is tested first, so that subtracting the header size cannot wrap below zero.
        // A negative count of remaining bytes skips the second test, and the size limit alone then
        // bounds the allocation.
        if (length < MinimumBitmapFile ||
            (remaining >= 0 && static_cast<int64_t>(length - BitmapFileHeaderSize) > remaining) ||
            static_cast<int64_t>(length) > MaxBitmapFileBytes(PicturePixelLimit())) {
            fail();
        } else {
            std::vector<uint8_t> file(length);
            std::copy(std::begin(header), std::end(header), file.begin());
            if (legacy.ReadBytes(file.data() + BitmapFileHeaderSize, length - BitmapFileHeaderSize))
                Picture = DecodeBitmapFile(file.data(), file.size());
            // Null covers both a read that ended early and data that did not decode.
            if (Picture.isNull())
                fail();
        }
    }
    if (legacy.Ok)
        legacy.ReadString(FileName);
    int32_t count = 0;
    // An earlier failure also takes the else branch, so the project learns of it; the check after
    // the loop catches a failure among the points themselves.
    if (legacy.Ok && legacy.ReadCount(count, 8, 0, MaxFillPoints)) {
        FillPoints.resize(static_cast<std::size_t>(count));
        for (TPoint& p : FillPoints)
            legacy.ReadPoint(p);
    } else {
        fail();
    }
    if (!legacy.Ok)
        fail();
    // Paint mode does not survive a load. Left on, it would make a Ctrl press set Drawing, and
    // OnMouseMove ignores moves while that is set.
    PaintMode = false;
    Name = UniqueObjectName(TypeLabel);
    ComputeOutline();
    BuildRegion();
    AddLoadedToProject();
}

// Reads by field number, with defaults for absent fields taken from what the base has already
// read: without field 6, for example, the reference width is the area width. Unlike the legacy
// constructor it makes the display itself.
TImportedImage::TImportedImage(TProject* project, TProjectStream& stream) : TBasicShape(project, stream)
{
    SetImageDefaults();
    auto fail = [&] { FailLoad(stream.Ok); };
    constexpr int16_t Id = TImportedImage::ClassID;
    stream.SetClassID(Id);
    int32_t counter = Counter();
    stream.ReadInt32Default(0, counter, counter);
    Counter() = counter;
    stream.ReadBoolDefault(1, PaintMode, false);
    stream.ReadBoolDefault(2, FreeResize, false);
    stream.ReadBoolDefault(3, Drawing, false);
    stream.ReadBoolDefault(4, Resized, false);
    stream.ReadPointDefault(5, SparePoint, TPoint{});
    stream.ReadDoubleDefault(6, ShapeReferenceWidth, AreaWidth);
    stream.ReadDoubleDefault(7, ShapeReferenceHeight, AreaHeight);
    stream.ReadDoubleDefault(8, A11, Cosine);
    stream.ReadDoubleDefault(9, A21, Sine);
    stream.ReadDoubleDefault(10, A12, Cosine);
    stream.ReadDoubleDefault(11, A22, Sine);
    stream.ReadPointDefault(12, BoundingOrigin, Position);
    stream.ReadStructDefault(13, BoundingRect, TRect{});
    CheckFileBounds(stream.Ok);
    stream.ReadDoubleDefault(14, AngleAtPress, Angle);
    std::vector<uint8_t> file;
    if (stream.ReadNestedObject(PictureField, file))
        Picture = DecodeBitmapFile(file.data(), file.size());
    if (Picture.isNull())
        fail();
    stream.ReadStringDefault(16, FileName, std::string());
    int32_t count = 0;
    stream.ReadInt32Default(FillCountField, count, 0);
    // The count is reset as well as refused, because a negative one would turn into a huge size in
    // the resize below.
    if (count < 0 || count > MaxFillPoints) {
        fail();
        count = 0;
    }
    FillPoints.resize(static_cast<std::size_t>(count));
    // From 18 on, field numbers depend on the counts before them. With 2 fill points and 3 owned
    // shapes, the points are fields 18 and 19, the number of shapes is 20, their ids are 21 to 23
    // and the lock is 24. Write must use the same arithmetic.
    for (int32_t i = 0; i < count && stream.Ok; ++i)
        stream.ReadPoint(SelectWideField(stream, Id, 18 + i), FillPoints[static_cast<std::size_t>(i)]);
    int32_t owned = 0;
    if (stream.Ok)
        stream.ReadInt32Default(SelectWideField(stream, Id, 18 + count), owned, 0);
    // The largest accepted number is MaxOwnedShapes - 1, the same limit as in FinishLegacyRead.
    if (owned < 0 || owned >= MaxOwnedShapes) {
        fail();
        owned = 0;
    }
    for (int32_t i = 0; i < owned && stream.Ok; ++i) {
        int32_t id = -1;
        stream.ReadInt32(SelectWideField(stream, Id, 19 + count + i), id);
        // Negative ids are dropped, but their fields still count: the lock's field number uses
        // owned, not the size of OwnedShapeIds.
        if (id >= 0)
            OwnedShapeIds.push_back(id);
    }
    if (stream.Ok)
        stream.ReadBoolDefault(SelectWideField(stream, Id, 19 + count + owned), PositionLocked, false);
    stream.SetClassID(Id);
    PaintMode = false;
    // Sized by the rectangle from the file, so it has to follow CheckFileBounds. A rectangle
    // emptied there gives a display of one pixel.
    RebuildDisplay();
    ComputeOutline();
    BuildRegion();
    AddLoadedToProject();
}

// Two flags are needed: the stream's stops the loops that are still reading, and the project's
// marks the load as failed, which also keeps ResolveLinks from linking shapes.
void TImportedImage::FailLoad(bool& streamOk)
{
    streamOk = false;
    if (Project != nullptr)
        Project->LoadOK = false;
}

void TImportedImage::CheckFileBounds(bool& streamOk)
{
    // Corners and sizes are both tested, since two acceptable corners can still span an
    // unacceptable size. A bad rectangle is emptied before the load fails, so the constructor can
    // run to its end with it.
    const TRect& r = BoundingRect;
    if (IsFileCoordinate(TPoint{r.left, r.top}) && IsFileCoordinate(TPoint{r.right, r.bottom}) &&
        IsFileSize(r.Width()) && IsFileSize(r.Height()))
        return;
    BoundingRect = TRect{};
    FailLoad(streamOk);
}

TImportedImage::~TImportedImage() = default;

TMapObject* TImportedImage::Clone() const
{
    return new TImportedImage(*this);
}

// ---- Persistence ------------------------------------------------------------------------------------

void TImportedImage::Write(TProjectStream& stream) const
{
    TBasicShape::Write(stream);
    constexpr int16_t Id = TImportedImage::ClassID;
    stream.SetClassID(Id);
    stream.WriteInt32(0, Counter());
    stream.WriteBool(1, PaintMode);
    stream.WriteBool(2, FreeResize);
    stream.WriteBool(3, Drawing);
    stream.WriteBool(4, Resized);
    stream.WritePoint(5, SparePoint);
    stream.WriteDouble(6, ShapeReferenceWidth);
    stream.WriteDouble(7, ShapeReferenceHeight);
    stream.WriteDouble(8, A11);
    stream.WriteDouble(9, A21);
    stream.WriteDouble(10, A12);
    stream.WriteDouble(11, A22);
    stream.WritePoint(12, BoundingOrigin);
    stream.WriteStruct(13, BoundingRect);
    stream.WriteDouble(14, AngleAtPress);
    // Only Picture is stored. It already contains the flood fills, and Display can be rendered
    // from it again.
    const std::vector<uint8_t> file = EncodeBitmapFile(Picture);
    stream.WriteNestedObject(PictureField, file.data(), file.size());
    stream.WriteString(16, FileName);
    const auto count = static_cast<int32_t>(FillPoints.size());
    stream.WriteInt32(FillCountField, count);
    for (int32_t i = 0; i < count; ++i)
        stream.WritePoint(SelectWideField(stream, Id, 18 + i), FillPoints[static_cast<std::size_t>(i)]);
    // Ids come from the linked shapes, not from OwnedShapeIds, which holds just what the last load
    // read.
    std::vector<int32_t> ids;
    for (const TMapShape* shape : OwnedShapes)
        ids.push_back(shape->ObjectId);
    const auto owned = static_cast<int32_t>(ids.size());
    stream.WriteInt32(SelectWideField(stream, Id, 18 + count), owned);
    for (int32_t i = 0; i < owned; ++i)
        stream.WriteInt32(SelectWideField(stream, Id, 19 + count + i), ids[static_cast<std::size_t>(i)]);
    // New fields placed before this one would shift its number, which both the writer and the
    // reader derive from the two counts.
    stream.WriteBool(SelectWideField(stream, Id, 19 + count + owned), PositionLocked);
    stream.SetClassID(Id);
}

// The parts present and their order depend on the version. Version 20 has an end mark, then an
// unused number with its mark, then the owned ids with theirs; version 24 has the owned ids with
// their mark and then the base's part. Reading a part in the wrong band would misplace all that
// follows.
void TImportedImage::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    if (version < 24)
        ReadObjectEndMark(legacy);
    if (version < 11)
        Selectable = true;
    if (version >= 9 && version < 24) {
        int32_t unused = 0;
        legacy.ReadInt32(unused);
        ReadObjectEndMark(legacy);
    }
    if (version >= 19) {
        int32_t owned = 0;
        if (legacy.ReadCount(owned, 4, 0, MaxOwnedShapes - 1)) {
            for (int32_t i = 0; i < owned; ++i) {
                int32_t id = -1;
                if (legacy.ReadInt32(id) && id >= 0)
                    OwnedShapeIds.push_back(id);
            }
        } else {
            FailLoad(legacy.Ok);
        }
        ReadObjectEndMark(legacy);
    }
    if (version >= 24)
        TBasicShape::FinishLegacyRead(legacy, version);
    // Comes last and in every version, since the legacy constructor leaves the display unmade.
    RebuildDisplay();
}

void TImportedImage::ResolveLinks()
{
    TBasicShape::ResolveLinks();
    // Also stops when the base has just failed to find an owner; one missing shape below fails the
    // load in the same way.
    if (Project == nullptr || !Project->LoadOK)
        return;
    for (int32_t id : OwnedShapeIds) {
        auto* shape = dynamic_cast<TMapShape*>(FindMapObjectById(id));
        if (shape == nullptr) {
            Project->LoadOK = false;
            return;
        }
        OwnedShapes.push_back(shape);
    }
}

// ---- Picture and display ----------------------------------------------------------------------------

void TImportedImage::RebuildDisplay()
{
    // Records the angle the display is made for, so the tolerance tests elsewhere measure the turn
    // since the last rendering. It is set even when there is no picture.
    AngleAtPress = Angle;
    if (Picture.isNull())
        return;
    CurrentShellView().SetMapCursor(HourglassCursor);
    // Renders from Picture, not from the old Display, so losses from repeated turning and resizing
    // do not add up. An empty rectangle is raised to one pixel each way.
    Display = RotatePicture(Picture, std::max(1, BoundingRect.Width()), std::max(1, BoundingRect.Height()),
                            AreaWidth, AreaHeight, Angle);
    // Puts back the cursor of the current tool, or the default one without a project.
    CurrentShellView().SetMapCursor(Project != nullptr ? GetToolCursor(Project->MapTool) : MapCursor::Default);
}

void TImportedImage::UpdateScaledGeometry()
{
    TBasicShape::UpdateScaledGeometry();
    // Right and bottom one past the last pixel.
    const QRect box = OutlinePolygon().boundingRect();
    // The outline runs one pixel inside the size, and the added 1 makes up for it. A 640 x 480
    // picture at (10, 20) has corners up to (649, 499), so the rectangle ends at (650, 500) and is
    // again 640 x 480.
    BoundingOrigin = TPoint{box.left(), box.top()};
    BoundingRect = TRect{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
}

QPolygon TImportedImage::OutlinePolygon() const
{
    QPolygon outline;
    for (int i = 0; i < 8; ++i)
        outline << QPoint(GetOutlinePoint(i).x, GetOutlinePoint(i).y);
    return outline;
}

uint32_t TImportedImage::GetPixelColor(int x, int y) const
{
    // The display's pixel (0, 0) lies at the bounding rectangle's corner.
    const int px = x - BoundingOrigin.x;
    const int py = y - BoundingOrigin.y;
    // With BoundingOrigin (10, 20), the map point (12, 25) reads pixel (2, 5); a point outside the
    // display gives 0.
    if (!Display.valid(px, py))
        return 0;
    return TProjectStream::ColorToFile(QColor(Display.pixel(px, py)));
}

// Finds the shape by an exact match between its colour and the display's pixel. When two owned
// shapes share a colour, the first in the list wins. Null means that the point belongs to the
// image itself.
TMapShape* TImportedImage::ShapeAtPoint(TPoint mapPoint) const
{
    const uint32_t color = GetPixelColor(mapPoint.x, mapPoint.y);
    for (TMapShape* shape : OwnedShapes)
        if (shape->GetColor() == color)
            return shape;
    return nullptr;
}

void TImportedImage::FloodFill(TPoint mapPoint)
{
    if (Project == nullptr)
        return;
    const QRgb paint = OpaqueRgb(Project->DrawingColor);
    // Three surfaces are painted, each in its own coordinates: the map for what is on view,
    // Display to spare a new rendering, and Picture so that the paint lasts through renderings and
    // saving. For an unrotated 100 x 80 picture shown as 200 x 160 at (10, 20), map point (50, 40)
    // is (40, 20) in Display and (20, 10) in Picture.
    FloodFillSurface(Project->PaintedMap(), mapPoint.x, mapPoint.y, paint);
    FloodFillSurface(Display, mapPoint.x - BoundingOrigin.x, mapPoint.y - BoundingOrigin.y, paint);
    // A point outside the picture paints nothing there.
    const TPoint q = MapToReferencePoint(mapPoint, Position);
    FloodFillSurface(Picture, q.x, q.y, paint);
    Project->PostMessage(WM_USER_REPAINT);
    // The painting lives in the picture; the points only record where it was done, and a file holds at
    // most what a reader takes.
    if (FillPoints.size() < static_cast<std::size_t>(MaxFillPoints))
        FillPoints.push_back(q);
    MarkChanged(ChangeCode::Moved, true);
}

void TImportedImage::QueryResizeMap()
{
    if (Project == nullptr)
        return;
    // Uses the plain sides, without the angle. An image 300 wide at x = 250 ends at 550, so a map
    // 500 wide brings up the question, and Yes widens it to 550. The larger of old and new is
    // taken for each side, so the map never shrinks. No leaves the image hanging over the edge;
    // Cancel deletes it.
    const double right = ExactPosition.x + AreaWidth;
    const double bottom = ExactPosition.y + AreaHeight;
    if (right <= Project->MapWidth && bottom <= Project->MapHeight)
        return;
    const std::string text = "In its present location, the imported image is too large (" +
        std::to_string(std::lround(AreaWidth)) + ", " + std::to_string(std::lround(AreaHeight)) +
        ") to fit.  Resize map?";
    const int answer = CurrentPrompter().MessageBox(text, NoticeCaption, Prompter::Buttons::YesNoCancel,
                                                    Prompter::Icon::Question);
    if (answer == IDYES)
        Project->ResizeMap(std::max(Project->MapWidth, static_cast<int>(std::ceil(right))),
                           std::max(Project->MapHeight, static_cast<int>(std::ceil(bottom))));
    else if (answer == IDCANCEL)
        Project->PostMessage(WM_USER_DELETE_OBJECT, 0, 0, this);
}

// The lock stops mouse moves except with the paint can, skips the work on mouse release, and sends
// a plain request for properties to the map surface.
void TImportedImage::SetPositionLocked(bool locked)
{
    PositionLocked = locked;
    MarkChanged(LockChanged, true);
}

void TImportedImage::RegisterColours()
{
    CurrentPrompter().MessageBox(NotImplementedText, PlainMessageCaption, Prompter::Buttons::OK,
                                 Prompter::Icon::None);
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TImportedImage::Draw(QPainter* painter)
{
    if (painter == nullptr || Display.isNull())
        return;
    painter->save();
    // Smoothing must stay off: blended edge pixels would be neither black nor untouched, and the
    // OR below would then mix wrong colours there.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::black);
    // Blackens the frame first because OR with black gives back the source: 0x000000 | 0x336699 =
    // 0x336699. Over the old map pixels the colours would mix.
    painter->drawPolygon(OutlinePolygon());
    // Black outside the picture leaves the map as it is; inside the black frame the picture's own
    // colours land exactly, key colours included.
    painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter->drawImage(QRect(BoundingRect.left, BoundingRect.top, BoundingRect.Width(), BoundingRect.Height()),
                       Display);
    painter->restore();
}

void TImportedImage::DrawIcon(QPainter* painter, const TRect&)
{
    if (painter == nullptr)
        return;
    painter->save();
    // Replaces the target pixels, transparency included, instead of blending the icon over them.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(0, 0, MapIcon("IMAGEICON"));
    painter->restore();
}

void TImportedImage::DrawSelection(bool alsoWindow)
{
    // Without free resizing the handles belong to the rescale tool alone, corners only.
    if (FreeResize || CurrentTool() == TMapTool::Rescale)
        TBasicShape::DrawSelection(alsoWindow);
}

// ---- Visibility and tests ---------------------------------------------------------------------------

bool TImportedImage::IsVisibleInCurrentMode() const
{
    // As every shape's: the paint can must reach the picture too.
    return TBasicShape::IsVisibleInCurrentMode();
}

bool TImportedImage::HitTest(int x, int y) const
{
    // A point on an owned shape's colour is refused before anything else, which leaves the hit to
    // that shape.
    if (ShapeAtPoint(TPoint{x, y}) != nullptr)
        return false;
    if (!Visible)
        return false;
    if (Region.contains(QPoint(x, y)))
        return true;
    const uint8_t tool = CurrentTool();
    // Grab handles can reach outside the region, so they are tried too, but only when this image
    // is the sole selection and the tool can use them.
    if (Selected && (tool == TMapTool::Pointer || tool == TMapTool::Rescale) && SelectionCount() == 1) {
        // PickPointAt may change its coordinates and the selected handle, so it gets copies and a
        // non-const object; a hit test can therefore alter SelectedPoint.
        int px = x, py = y;
        return const_cast<TImportedImage*>(this)->PickPointAt(px, py) != 0;
    }
    return false;
}

bool TImportedImage::IntersectsRect(const TRect& rect) const
{
    return Region.intersects(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

int TImportedImage::PickPointAt(int& x, int& y)
{
    if (!FreeResize && CurrentTool() != TMapTool::Rescale) {
        // Clears a handle picked earlier, so that a drag does not go on with it once resizing is
        // off.
        SelectedPoint = NoPointSelected;
        return 0;
    }
    return TBasicShape::PickPointAt(x, y);
}

// ---- Mouse, menu, dialog ----------------------------------------------------------------------------

void TImportedImage::HandleMouseMessage(TMessage& message)
{
    // Kept for ShowPropertiesDialog, which gets no message to read the keys from. Stored before
    // the base runs, so that whatever it calls sees the current keys.
    KeysHeld = message.WParam;
    TBasicShape::HandleMouseMessage(message);
}

void TImportedImage::OnButtonDown(TMessage& message)
{
    const uint8_t tool = CurrentTool();
    const bool ctrl = MouseCtrl(message);
    // Relies on the tool codes from Pointer to Rescale being consecutive. These tools start a
    // fresh gesture: the flags are cleared and the angle noted for CanvasMouseUp to compare. The
    // paint can fills only with Ctrl held, and under the remaining tools Ctrl starts drawing if
    // paint mode is on.
    if (tool >= ToolCode(TMapTool::Pointer) && tool <= ToolCode(TMapTool::Rescale)) {
        TBasicShape::OnButtonDown(message);
        Resized = false;
        Drawing = false;
        AngleAtPress = Angle;
    } else if (tool == TMapTool::PaintCan) {
        if (ctrl)
            FloodFill(MessagePoint(message));
    } else if (tool == 6) { // a code no control selects
    } else if (ctrl) {
        TBasicShape::OnButtonDown(message);
        Drawing = PaintMode;
    }
}

void TImportedImage::OnMouseMove(TMessage& message)
{
    // The paint can is let through a lock, since the lock concerns the position and not the
    // pixels.
    if (Drawing || (PositionLocked && CurrentTool() != TMapTool::PaintCan))
        return;
    TBasicShape::OnMouseMove(message);
}

void TImportedImage::CanvasMouseUp(TMessage& message)
{
    if (PositionLocked)
        return;
    // The region and bounding rectangle are brought up to date first, because RebuildDisplay takes
    // its size from the latter.
    BuildRegion();
    TBasicShape::CanvasMouseUp(message);
    const uint8_t tool = CurrentTool();
    // Rendering waits for the release, as a drag would otherwise process the whole picture at
    // every step. A resize is known by the flag from DragHandle, a rotation by the angle noted at
    // the press.
    if (tool == TMapTool::Pointer && Resized) {
        RebuildDisplay();
        Resized = false;
    } else if (tool == TMapTool::Rotate && std::fabs(Angle - AngleAtPress) > AngleTolerance) {
        RebuildDisplay();
    }
}

void TImportedImage::DragHandle(TMessage& message)
{
    TBasicShape::DragHandle(message);
    Resized = true;
}

void TImportedImage::Rotate(TMessage& message)
{
    TBasicShape::Rotate(message);
    // RebuildDisplay sets AngleAtPress to the new angle, so a later check of the same turn finds
    // no difference and does not render twice.
    if (std::fabs(Angle - AngleAtPress) > AngleTolerance)
        RebuildDisplay();
}

void TImportedImage::RotateTo(double& angle)
{
    TBasicShape::RotateTo(angle);
    if (std::fabs(Angle - AngleAtPress) > AngleTolerance)
        RebuildDisplay();
}

void TImportedImage::SetScaleValue(double& scale)
{
    TBasicShape::SetScaleValue(scale);
    // Renders without a test, because comparing angles would not notice a change of size.
    RebuildDisplay();
}

void TImportedImage::UpdateScreenPosition()
{
    TBasicShape::UpdateScreenPosition();
    // Owned shapes are moved along only while the project passes on changes. Each gets the image's
    // own rounded position, so they share its origin.
    if (Project == nullptr || !Project->NotifyChanges)
        return;
    for (TMapShape* shape : OwnedShapes)
        shape->SetPosition(ScreenPosition.x, ScreenPosition.y);
}

void TImportedImage::SetGivenMode(uint8_t mode)
{
    // An unchanged or disallowed mode stops here, before the owned shapes are touched; otherwise
    // they all take the image's mode.
    if (!GivenModeAllowed || mode == GivenMode)
        return;
    TBasicShape::SetGivenMode(mode);
    for (TMapShape* shape : OwnedShapes)
        shape->SetGivenMode(mode);
}

void TImportedImage::OnPopupCommand(const TPopupMenuItem& item)
{
    // Leaves out the first letter, so both "Properties..." and "properties..." match, as does a
    // caption with a menu marker before the P. Other commands go to the base.
    if (item.Caption.find("roperties...") == std::string::npos) {
        TBasicShape::OnPopupCommand(item);
        return;
    }
    // The properties shown are those of the owned shape whose colour is under the pointer, or else
    // the image's own.
    const TPoint at = Project != nullptr ? Project->PointerPos : Position;
    if (TMapShape* shape = ShapeAtPoint(at)) {
        shape->EditProperties(this, true);
        return;
    }
    DialogOpen = true;
    CurrentDialogService().Execute("TImportedImageDataForm", *this, true);
    DialogOpen = false;
}

void TImportedImage::ShowPropertiesDialog(bool flag)
{
    if (Project == nullptr)
        return;
    const bool modified = (KeysHeld & (MK_SHIFT | MK_CONTROL)) != 0;
    // A locked image passes the request to the map surface unless it came from there or Shift or
    // Ctrl is held. It returns even when the project has no surface, and then no dialog opens.
    if (PositionLocked && !OpenedFromSurface && !modified) {
        if (TMapSurface* surface = TMapSurface::OfProject(Project))
            surface->EditProperties(this, false);
        return;
    }
    if (TMapShape* shape = ShapeAtPoint(Project->PointerPos)) {
        shape->EditProperties(this, flag);
        return;
    }
    // The image's own dialog needs the pointer tool or the flag; an owned shape under the pointer
    // has already been served without that condition.
    if (PointerToolOn() || flag) {
        DialogOpen = true;
        CurrentDialogService().Execute("TImportedImageDataForm", *this, flag);
        DialogOpen = false;
    }
}

void TImportedImage::WriteSummary(TStringList& list) const
{
    // Follows the same pointer rule as the properties, so the summary and the dialog describe the
    // same object. Without a project the image's position stands in for the pointer.
    const TPoint at = Project != nullptr ? Project->PointerPos : Position;
    if (TMapShape* shape = ShapeAtPoint(at))
        shape->WriteSummary(list);
    else
        TBasicShape::WriteSummary(list);
}
