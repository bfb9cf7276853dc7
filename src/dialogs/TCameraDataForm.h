#pragma once
// The camera's dialog: where and under which base name the images go, the first image index, the file
// type and JPEG quality, the coverage, the text stamp and whether the camera hides during a run. The
// enabled flag acts at once and Cancel restores it, with the folder the camera had at opening (the
// folder button sets the folder at once); everything else is written on OK.
#include "dialogs/TPropertyDialog.h"

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QToolButton;
class TCamera;
class TMapObject;
class TNumberEdit;
class TRadioGroup;

class TCameraDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    static inline const std::string BitmapWarningText = "Storing images as bitmaps will result in large (~2MB) data files!";

    TCameraDataForm(QWidget* parent, TCamera* camera);

    // A chosen file's name without its folder, cut at its first "." (when there is one), then "_".
    static std::string BaseNameOfFile(const std::string& path);

    void BrowseSBClick();
    void OLSBClick();
    void VIBClick();

    QLineEdit* NE = nullptr;
    QComboBox* EnabledCB = nullptr;
    QCheckBox* HCB = nullptr;
    QLineEdit* BNE = nullptr;
    QToolButton* BrowseSB = nullptr;
    QLineEdit* DE = nullptr;
    QToolButton* OLSB = nullptr;
    TNumberEdit* INE = nullptr;
    TRadioGroup* FTRG = nullptr;
    QPushButton* VIB = nullptr;
    QLabel* QL = nullptr;
    QLabel* L1 = nullptr;
    QLabel* L100 = nullptr;
    QSlider* CompressionTrackBar = nullptr;
    QCheckBox* PCB = nullptr;
    QLabel* CL = nullptr;
    QRadioButton* VARB = nullptr;
    QRadioButton* EMRB = nullptr;
    QCheckBox* AddTimeStampCB = nullptr;
    QCheckBox* AddProjectNameCB = nullptr;
    QCheckBox* AddFileDataCB = nullptr;
    QComboBox* DataFileComboBox = nullptr;
    QGroupBox* StampGB = nullptr;
    QRadioButton* TopRB = nullptr;
    QRadioButton* BottomRB = nullptr;
    TNumberEdit* LeftNE = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void FTRGClick();
    void AddFileDataCBClick();
    void UpdateStampGroup();
    void ShowFolder();

    TCamera* Camera;
    bool EnabledAtOpening;
    std::string FolderAtOpening;
};

bool ShowCameraDataForm(TMapObject& object, bool flag);
