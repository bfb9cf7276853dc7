#pragma once
// A camera: saves an image of the map at every simulation step, numbered in sequence, as JPEG or
// bitmap files in its folder, optionally stamped with the project file, the creation time and the
// latest line of an input data file. The images window replays them. A project holds one camera at
// most: while it exists the camera tool is off.
#include "devices/TFileDataDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ResultWindow;
class TInputDataFile;

class TCamera : public TFileDataDevice
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 9;
    static constexpr uint8_t SettingsChanged = 67;
    static inline const std::string ImagesWindowClass = "TCameraImagesForm";
    static inline const std::string SaveFailedText = "Camera: unable to save image.";

    TCamera(TProject* project, TPoint position);
    TCamera(TProject* project, TLegacyStream& legacy);
    TCamera(TProject* project, TProjectStream& stream);
    ~TCamera() override;

    // ---- Overrides ----
    void Draw(QPainter* canvas) override;
    void OnClockEvent(float time, uint8_t pass) override;
    void OnResetRequest() override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TCamera>();
    void OnRunEvent(int event, int argument) override;
    void ShowInInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    bool HasChannels(TMapObject* other) const override;
    QRegion CreateRegion() const override;
    // The camera opens no stream: each image is a file of its own.
    void OpenFile() override {}
    void FinishOutput() override;
    void SetFileName(const std::string& path) override;
    // Error 58 exactly while the folder is empty; the remembered image folder follows.
    void SetFolder(const std::string& folder) override;

    // ---- Settings; each marks change 67 when the value changes. Those marked * also become the
    // defaults of new cameras. ----
    void SetProgressive(bool on);
    void SetHideDuringRun(bool on); // *
    void SetAddProjectName(bool on); // *
    void SetAddTimeStamp(bool on); // *
    void SetAddInputFileData(bool on); // *
    void SetStampAtBottom(bool on); // *
    void SetEntireMap(bool on);
    void SetContinuousLoop(bool on);
    // Sets the start, current and next index.
    void SetIndexStart(int32_t index);
    void SetStampX(int32_t x); // *
    void SetQuality(int32_t quality);
    void SetFileType(bool bitmap); // *
    void SetBaseName(const std::string& name);
    void SetStampDataFile(TInputDataFile* file);

    // The image written with the number (its path on disc), or empty.
    std::string GetImageFileName(int32_t index) const;
    void DeleteImage(int32_t index);
    void DeleteAllImages();
    // The lines stamped on the next image.
    std::vector<std::string> StampLines() const;
    const std::vector<std::string>& WrittenImages() const { return Written; }
    TInputDataFile* GetStampDataFile() const { return StampFile; }
    ResultWindow* GetImagesWindow() const { return ImagesWindow.get(); }

    // ---- Fields ----
    bool Progressive = true;
    bool ReservedFlag1 = false;
    bool ReservedFlag2 = false;
    bool ContinuousLoop = true;
    bool HideDuringRun = true;
    bool AddProjectName = true;
    bool AddTimeStamp = true;
    bool AddInputFileData = true;
    bool StampAtBottom = false;
    bool EntireMap = false;
    bool Bitmap = false;
    int32_t StartIndex = 0;
    int32_t CurrentIndex = 0;
    int32_t NextIndex = 0;
    int32_t ReservedNumber = 11;
    int32_t StampFileId = -1;
    int32_t StampX = 10;
    int32_t Quality = 50;
    std::string ImageBaseName;
    std::string Extension = ".jpg";

protected:
    const QImage& Symbol() const override;
    const QImage& ListIcon() const override;
    TPoint ListIconOffset() const override { return TPoint{0, 3}; }

private:
    void SetIdentity();
    void TakeProgramDefaults();
    void FinishLoad();
    void TakePicture();
    // Hides or shows the camera during a run, when it is enabled and asked to.
    void HideForRun(bool hide);
    void CloseImagesWindow();
    void EvaluateFolderError();
    void SetFlag(bool& field, bool on);

    std::vector<std::string> Written;
    TInputDataFile* StampFile = nullptr;
    std::unique_ptr<ResultWindow> ImagesWindow;
};

template <> TChangeInterest HeardChangesOf<TCamera>();
