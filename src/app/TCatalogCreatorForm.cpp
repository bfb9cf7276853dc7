/*
 * Makes touchdown catalogs one after another inside a modal window. RunSet and RunSeries queue the
 * work with a zero timer and enter exec, so the loops in StartSet and StartSeries run from the
 * dialog's own event loop. Each pass changes the single Specifier, shows its values and hands it
 * to Generate through MakeCatalog, which answers whether to go on. Cancelled ends both loops,
 * whether done sets it or a catalog that did not complete, and Finish then hands control back to
 * the owner and closes the window if it is still up.
 */
#include "app/TCatalogCreatorForm.h"

#include "app/TCatalogGeneratorForm.h"
#include "mapobjects/Strings.h"
#include "mapobjects/Units.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString Pattern(double value, const char* pattern)
{
    return QString::fromStdString(FormatByPattern(value, pattern));
}

// Holds only for a negative length: the minus sign then makes the base positive, whereas a
// positive length gives a negative base, whose fractional power is NaN. Both callers test the sign
// first. For L = -5 the base is 1000 / (0.4 * 5) = 500 and the result about 63.
double StabilityTerm(double moLength)
{
    return std::pow(1000.0 / (-VonKarmanConstant * moLength), 2.0 / 3.0);
}

} // namespace

// For L = -5 this is the root of 6.25 + 0.35 * 63 = 28.3, about 5.32; for L = -100 it is about
// 3.04. The neutral length 1e8 is positive and so takes the fixed value.
double TCatalogCreatorForm::SigmaURatio(double moLength)
{
    return moLength > 0.0 ? 2.5 : std::sqrt(6.25 + 0.35 * StabilityTerm(moLength));
}

double TCatalogCreatorForm::SigmaVRatio(double moLength)
{
    return moLength > 0.0 ? 2.0 : std::sqrt(4.0 + 0.35 * StabilityTerm(moLength));
}

// The specifier is copied because the loops overwrite its fields for each catalog; the caller's
// own stays as it was.
TCatalogCreatorForm::TCatalogCreatorForm(TCatalogGeneratorForm* owner, const TCatalogSpecifier& specifier)
    : QDialog(owner), Owner(owner), Specifier(specifier)
{
    setObjectName(QStringLiteral("CatalogCreatorForm"));
    setWindowTitle(QStringLiteral("Creating Catalogs..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The generator gets the address of Paused, so PauseButtonClick only has to flip the flag.
    TouchdownGenerator = std::make_unique<TTouchdownGenerator>(nullptr, &Paused);
    // PPB and IDL are created further down; the callback needs them only while a catalog is being
    // made. The clamp matters because QProgressBar ignores a value outside its range.
    TouchdownGenerator->OnProgress = [this](TTouchdownGenerator&, std::span<const TTouchdown>, int32_t trajectory) {
        const int released = std::clamp<int>(trajectory, 0, PPB->maximum());
        PPB->setValue(released);
        IDL->setText(QString::number(released));
    };
    Generate = [this](const TCatalogSpecifier& catalog) {
        return TouchdownGenerator->GenerateTouchdowns(catalog, ProgressGroup);
    };

    auto* layout = new QVBoxLayout(this);
    MP = new QFrame(this);
    MP->setObjectName(QStringLiteral("MP"));
    MP->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(MP);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // Returns the value label, which the caller keeps to update later; an empty unit leaves out
    // the label behind the value.
    const auto panel = [&](const char* name, const char* caption, const char* valueName, const char* unit, int row,
                           int column) {
        auto* frame = new QFrame(MP);
        frame->setObjectName(QString::fromLatin1(name));
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(QFrame::Sunken);
        auto* line = new QHBoxLayout(frame);
        line->setContentsMargins(4, 1, 4, 1);
        line->addWidget(new QLabel(QString::fromLatin1(caption), frame));
        auto* value = new QLabel(QStringLiteral("0"), frame);
        value->setObjectName(QString::fromLatin1(valueName));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("100000000")));
        line->addWidget(value, 1);
        if (unit[0] != '\0')
            line->addWidget(new QLabel(QString::fromLatin1(unit), frame));
        grid->addWidget(frame, row, column);
        return value;
    };
    CL = panel("CatP", "Catalog:", "CL", "", 0, 0);
    TL = panel("TotalPanel", "Total:", "TL", "", 0, 1);
    NL = panel("NP", "N:", "NL", "", 1, 0);
    IDL = panel("CP", "P:", "IDL", "", 1, 1);
    ZSL = panel("HtP", "Ht.:", "ZSL", "m", 2, 0);
    ZOL = panel("ZoP", "Zo:", "ZOL", "m", 2, 1);
    LL = panel("LP", "L:", "LL", "m", 3, 0);
    TSL = panel("DtP", "dt/TL:", "TSL", "", 3, 1);
    HTDL = panel("HTDP", "HTD:", "HTDL", "m", 4, 0);
    inner->addLayout(grid);
    DirPanel = new QLabel(MP);
    DirPanel->setObjectName(QStringLiteral("DirPanel"));
    DirPanel->setFrameShape(QFrame::Panel);
    DirPanel->setFrameShadow(QFrame::Sunken);
    inner->addWidget(DirPanel);
    auto* bars = new QHBoxLayout;
    CPB = new QProgressBar(MP);
    CPB->setObjectName(QStringLiteral("CPB"));
    CPB->setRange(0, 100);
    CPB->setValue(0);
    CPB->hide();
    PPB = new QProgressBar(MP);
    PPB->setObjectName(QStringLiteral("PPB"));
    PPB->setValue(0);
    PPB->setMinimumWidth(150);
    bars->addStretch();
    bars->addWidget(CPB);
    bars->addWidget(PPB);
    bars->addStretch();
    inner->addLayout(bars);
    layout->addWidget(MP);

    auto* buttons = new QHBoxLayout;
    PauseButton = new QPushButton(QStringLiteral("&Pause"), this);
    PauseButton->setObjectName(QStringLiteral("PauseButton"));
    PauseButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("&Stop"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(PauseButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(PauseButton, &QPushButton::clicked, this, &TCatalogCreatorForm::PauseButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumSize(271, 190);
    adjustSize();
}

TCatalogCreatorForm::~TCatalogCreatorForm() = default;

// The zero timer fires only once exec is running, so the window is shown before the first catalog
// starts. Because StartSet is called from that loop, exec cannot return before StartSet has
// unwound, even when the window is closed in between.
void TCatalogCreatorForm::RunSet()
{
    QTimer::singleShot(0, this, &TCatalogCreatorForm::StartSet);
    exec();
}

void TCatalogCreatorForm::RunSeries()
{
    QTimer::singleShot(0, this, &TCatalogCreatorForm::StartSeries);
    exec();
}

void TCatalogCreatorForm::ShowFolder()
{
    const int room = std::max(20, DirPanel->width() - 4);
    DirPanel->setText(
        QString::fromStdString(FitTextToWidth(room, DirPanel->fontMetrics(), " Dir: " + Specifier.Folder)));
    DirPanel->setToolTip(QString::fromStdString(Specifier.Folder));
}

// Keeps the length and the values that depend on it in step. DerivePGClass takes no argument, so
// the length has to be stored before it is called.
void TCatalogCreatorForm::SetStabilityLength(double moLength)
{
    Specifier.MOLength = moLength;
    Specifier.SigmaU = SigmaURatio(moLength);
    Specifier.SigmaV = SigmaVRatio(moLength);
    Specifier.SigmaWn = 1.25;
    Specifier.DerivePGClass();
    LL->setText(Pattern(moLength, "####0"));
}

// Whenever this returns false, Cancelled is set, and StartSeries relies on that to get out of its
// three loops. Cancelled is read again after the generator returns, because Stop may come while a
// catalog still runs to completion.
bool TCatalogCreatorForm::MakeCatalog()
{
    if (Cancelled)
        return false;
    IDL->setText(QStringLiteral("0"));
    PPB->setValue(0);
    // While this is set, done cancels the generator whatever result the window closes with.
    Working = true;
    const TTouchdownGenerator::Outcome outcome = Generate(Specifier);
    Working = false;
    if (outcome != TTouchdownGenerator::Outcome::Completed) {
        // Stopped, or the generator has told the person what failed: the work ends here.
        Cancelled = true;
        return false;
    }
    return !Cancelled;
}

void TCatalogCreatorForm::StartSet()
{
    Counter = 0;
    TL->setText(QString::number(SetSize));
    TSL->setText(Pattern(Specifier.TimeScaleRatio, "0.0####"));
    NL->setText(QString::number(Specifier.ParticleCount));
    HTDL->setText(Pattern(Specifier.TrackingDistance, "####0"));
    ZSL->setText(Pattern(Specifier.Zc, "#0.0#"));
    ZOL->setText(Pattern(Specifier.Zo, "0.0####"));
    // At least 1, because a QProgressBar with the range 0 to 0 shows a busy indicator instead of
    // progress.
    PPB->setRange(0, std::max(1, Specifier.ParticleCount));
    ShowFolder();
    while (Counter < SetSize && !Cancelled) {
        SetStabilityLength(SetLengths[static_cast<std::size_t>(Counter)]);
        CL->setText(QString::number(Counter + 1));
        if (!MakeCatalog())
            break;
        ++Counter;
    }
    Finish();
}

// Catalogs are numbered with the length changing fastest: 7 to a roughness length and 56 to a
// height. Height 0.6, roughness 0.001 and L = -20 are each second in their table, giving 56 + 7 +
// 1 + 1 = 65.
void TCatalogCreatorForm::StartSeries()
{
    SeriesMode = true;
    CPB->setRange(0, SeriesSize);
    CPB->setValue(0);
    CPB->show();
    TL->setText(QString::number(SeriesSize));
    PPB->setValue(0);
    ShowFolder();
    // The series sets these itself, so whatever the caller's specifier held in them does not
    // count.
    Specifier.ParticleCount = SeriesParticles;
    Specifier.TimeScaleRatio = 0.02;
    Specifier.ExtentValue = 1000.0;
    Specifier.TrackingDistance = 1000.0;
    Specifier.SecondRatio = 0.5;
    PPB->setRange(0, SeriesParticles);
    int number = 0;
    for (double zc : SeriesHeights)
        for (double zo : SeriesRoughness)
            for (double moLength : SetLengths) {
                // A break leaves only the innermost loop. The two outer loops still run on, but
                // this test ends each later pass before a catalog is started.
                if (Cancelled)
                    break;
                Specifier.Zc = zc;
                Specifier.Zo = zo;
                SetStabilityLength(moLength);
                NL->setText(QString::number(SeriesParticles));
                CL->setText(QString::number(++number));
                ZSL->setText(Pattern(zc, "#0.0#"));
                ZOL->setText(Pattern(zo, "0.0####"));
                TSL->setText(QStringLiteral("0.02"));
                HTDL->setText(Pattern(Specifier.TrackingDistance, "####0"));
                if (!MakeCatalog())
                    break;
                CPB->setValue(CPB->value() + 1);
            }
    SeriesMode = false;
    Finish();
}

// After Stop the window is already hidden by the time the loops end here; accept is then skipped,
// so that done does not run a second time.
void TCatalogCreatorForm::Finish()
{
    if (Owner != nullptr)
        Owner->EnableCreate();
    if (isVisible())
        accept();
}

void TCatalogCreatorForm::PauseButtonClick()
{
    if (!Paused) {
        PauseButton->setText(QStringLiteral("Resume"));
        setWindowTitle(QStringLiteral("Catalog Generator: Paused"));
        Paused = true;
    } else {
        setWindowTitle(QStringLiteral("Creating Catalog..."));
        PauseButton->setText(QStringLiteral("Pause"));
        Paused = false;
    }
}

// Reject and accept both pass through here. A normal end arrives with Accepted and Working false,
// so nothing is cancelled. Hiding the window does not itself stop the loops: they find Cancelled
// set once Generate returns.
void TCatalogCreatorForm::done(int result)
{
    // Stop or the close box: the catalog being made ends and its unfinished file goes.
    if (Working || result != QDialog::Accepted) {
        Cancelled = true;
        TouchdownGenerator->Cancel();
    }
    if (Owner != nullptr)
        Owner->show();
    QDialog::done(result);
}
