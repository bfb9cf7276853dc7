#pragma once
// A picture on the map: an aerial photograph or a site plan read from a JPEG or bitmap file. It is a
// drawn shape's frame (moved, rotated and rescaled as one) holding the picture in its own pixels and a
// display of it turned and scaled to the frame's bounding rectangle. The user paints regions of the
// picture in key colours with Ctrl and the paint can; drawn into a mask (black frame, then the display
// OR-ed over it) those pixels count for the key of their colour. A locked picture is a fixed background
// whose double click opens the map surface's dialog.
//
// The picture is saved inside the project as a Windows bitmap file image, so a project opens without
// the picture file.
#include "shapes/TBasicShape.h"

#include <QImage>
#include <QPolygon>

#include <string>
#include <vector>

class TMapShape;

class TImportedImage : public TBasicShape
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 33;
    static inline const std::string TypeLabel = "Imported Image";
    static inline const std::string FileNotValidText = "Specified file is not valid.";
    static inline const std::string ImageNotValidText = "Specified image is not valid.";
    static inline const std::string NotImplementedText = "This feature has not yet been implemented.";
    static inline const std::string TooLargeForProjectText = "The picture is too large for this project.";
    // A picture whose data end early or are damaged: the decoder's complaint follows, then the question.
    static inline const std::string IncompletePictureText = "The picture is incomplete: ";
    static inline const std::string KeepIncompleteText = "Keep the part that could be read?";
    // Counts a file may give before anything is allocated.
    static constexpr int32_t MaxFillPoints = 50000;
    static constexpr int32_t MaxOwnedShapes = 20000;
    // The change raised when the lock is set or cleared.
    static constexpr uint8_t LockChanged = 67;

    // A new image from the file, its top-left corner at the point. A file that cannot be read is
    // reported and the image deletes itself at the project's next safe point.
    TImportedImage(TProject* project, const std::string& fileName, TPoint at);
    TImportedImage(const TImportedImage& source);
    TImportedImage(TProject* project, TLegacyStream& legacy);
    TImportedImage(TProject* project, TProjectStream& stream);
    ~TImportedImage() override;

    // ---- Non-virtual ----
    void SetPositionLocked(bool locked);
    void RegisterColours();
    // The display made again from the picture for the frame's present size and angle.
    void RebuildDisplay();
    // Ctrl and the paint can: the region of one colour around the point, on the map, the display and
    // the picture, in the project's drawing colour.
    void FloodFill(TPoint mapPoint);
    // The owned shape whose colour the image shows at the point, or null.
    TMapShape* ShapeAtPoint(TPoint mapPoint) const;
    // A picture reaching beyond the map asks whether the map grows to hold it.
    void QueryResizeMap();
    bool IsLoaded() const { return !Picture.isNull(); }
    bool IsPositionLocked() const { return PositionLocked; }
    const QImage& GetPicture() const { return Picture; }
    const QImage& GetDisplay() const { return Display; }
    const std::vector<TPoint>& GetFillPoints() const { return FillPoints; }
    TPoint GetBoundingOrigin() const { return BoundingOrigin; }
    const TRect& GetBoundingRect() const { return BoundingRect; }

    // ---- Overrides ----
    void SetGivenMode(uint8_t mode) override;
    void HandleMouseMessage(TMessage& message) override;
    void OnButtonDown(TMessage& message) override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void CanvasMouseUp(TMessage& message) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void UpdateScreenPosition() override;
    bool IsVisibleInCurrentMode() const override;
    bool HitTest(int x, int y) const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void WriteSummary(TStringList& list) const override;
    TMapObject* Clone() const override;
    void OnMouseMove(TMessage& message) override;
    bool IntersectsRect(const TRect& rect) const override;
    void Rotate(TMessage& message) override;
    void RotateTo(double& angle) override;
    void SetScaleValue(double& scale) override;
    int PickPointAt(int& x, int& y) override;
    void DrawSelection(bool alsoWindow) override;
    void DragHandle(TMessage& message) override;
    void UpdateScaledGeometry() override;
    uint32_t GetPixelColor(int x, int y) const override;

    // ---- Fields ----
    bool PaintMode = false;
    bool FreeResize = false;
    bool Drawing = false;
    bool Resized = false;
    bool PositionLocked = false;
    // Set by the map surface's dialog while it opens this image's dialog.
    bool OpenedFromSurface = false;
    std::string FileName;
    TPoint SparePoint;
    double AngleAtPress = 0.0;
    // Shapes drawn inside the image (not owned: they delete themselves when the image goes).
    std::vector<TMapShape*> OwnedShapes;
    std::vector<int32_t> OwnedShapeIds;

private:
    void SetImageDefaults();
    bool LoadPicture(const std::string& fileName);
    // What the pictures of the project's other images take when stored.
    int64_t OtherPicturesStoredBytes() const;
    // Geometry of a picture just taken: frame, reference sizes and bounding rectangle.
    void TakePictureSize(TPoint at);
    void Register(bool loaded);
    // A record that cannot be read: the stream stops and the project load fails.
    void FailLoad(bool& streamOk);
    // The bounding rectangle read, held to what a file admits for any object's rectangle (the display is
    // made at its size); outside that, it is emptied and the load fails.
    void CheckFileBounds(bool& streamOk);
    // The eight outline points.
    QPolygon OutlinePolygon() const;
    static int32_t& Counter();

    TPoint BoundingOrigin;
    TRect BoundingRect;
    QImage Picture;
    QImage Display;
    std::vector<TPoint> FillPoints;
    // The keys held at the last mouse message (a double click opens the map surface for a locked image
    // unless Shift or Ctrl was held).
    intptr_t KeysHeld = 0;
};
