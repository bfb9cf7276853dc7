#pragma once
// The Properties page that every point sensor's dialog shares: name, position of the platform (moved
// at once as it is typed), the offset from the platform point (shown, not edited), height with its
// unit, the enabled switch and the "Platform..." button.
#include <QString>
#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMapObject;
class TNumberEdit;
class TProject;
class TSensor;
class TSensorPlatform;

// What the sensor dialogs change on the shared page.
struct TSensorPageOptions
{
    QString OffsetCaption = QStringLiteral("Offset:");
    bool EastOfNorth = true;
    bool HasPlatformButton = true;
};

class TSensorPropertiesPage : public QWidget
{
    Q_OBJECT

public:
    TSensorPropertiesPage(QWidget* parent, TSensor* sensor, const TSensorPageOptions& options = {});

    // Name, enabled switch, height unit and height, offset: the general values in their order.
    void WriteBack();
    // The position and the name at opening.
    void UndoLiveEdits();

    TSensor* Sensor() const { return SensorObject; }
    TSensorPlatform* Platform() const { return PlatformObject; }
    TMapObject* Carrier() const { return CarrierObject; }

    QLineEdit* NameEdit = nullptr;
    TNumberEdit* XNE = nullptr;
    TNumberEdit* YNE = nullptr;
    QLabel* GridUnitsLabel = nullptr;
    TNumberEdit* OffsetNE = nullptr;
    TNumberEdit* AngleNE = nullptr;
    TNumberEdit* HNE = nullptr;
    QComboBox* HCB = nullptr;
    QLabel* L2 = nullptr;
    QLabel* EL = nullptr;
    QComboBox* EnabledCB = nullptr;
    QPushButton* PlatformButton = nullptr;

private:
    // The platform moves to the position typed in X and Y (map grid units).
    void XNEValueUpdate();
    void PlatformButtonClick();

    TSensor* SensorObject;
    TSensorPlatform* PlatformObject = nullptr;
    TMapObject* CarrierObject = nullptr;
    TProject* Project = nullptr;
    std::string NameAtOpening;
    double XAtOpening = 0;
    double YAtOpening = 0;
};
