#include "app/AppIcons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <memory>

// The resources of a static library are registered by hand, once, before their first use. The
// registration names a function of the global namespace, so this stays outside any namespace.
static void RegisterAppIconResources()
{
    Q_INIT_RESOURCE(Appicons);
}

namespace {

const QString IconFolder = QStringLiteral(":/app/icons/");

void EnsureResources()
{
    static const bool registered = [] {
        RegisterAppIconResources();
        return true;
    }();
    (void)registered;
}

// Draws one SVG picture at any size; the pixmaps made are kept per size, ratio and mode.
class TSvgIconEngine : public QIconEngine
{
public:
    explicit TSvgIconEngine(std::shared_ptr<QSvgRenderer> renderer) : Renderer(std::move(renderer)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The pictures are square: the largest square that fits.
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // The size is in device pixels (QIcon has applied the scale); the pixmap carries the scale.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize device = actualSize(size, mode, state);
        if (device.isEmpty())
            return QPixmap();
        const QString key =
            QStringLiteral("%1x%2/%3").arg(device.width()).arg(device.height()).arg(static_cast<int>(mode));
        if (const auto found = Made.constFind(key); found != Made.constEnd())
            return *found;
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            Renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(device)));
        }
        QPixmap pixmap = QPixmap::fromImage(image);
        if (mode == QIcon::Disabled && QApplication::style() != nullptr) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        }
        pixmap.setDevicePixelRatio(scale);
        Made.insert(key, pixmap);
        return pixmap;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(20, 20), QSize(32, 32)};
    }
    QString key() const override { return QStringLiteral("TSvgIconEngine"); }
    QIconEngine* clone() const override { return new TSvgIconEngine(Renderer); }
    bool isNull() override { return !Renderer->isValid(); }

private:
    std::shared_ptr<QSvgRenderer> Renderer;
    QHash<QString, QPixmap> Made;
};

} // namespace

QIcon AppIcon(const QString& name)
{
    EnsureResources();
    // Each picture is read once; the icons share its renderer.
    static QHash<QString, QIcon> icons;
    if (const auto found = icons.constFind(name); found != icons.constEnd())
        return *found;
    QIcon icon;
    QFile file(IconFolder + name + QStringLiteral(".svg"));
    if (file.open(QIODevice::ReadOnly)) {
        auto renderer = std::make_shared<QSvgRenderer>(file.readAll());
        if (renderer->isValid())
            icon = QIcon(new TSvgIconEngine(std::move(renderer)));
    }
    icons.insert(name, icon);
    return icon;
}

QIcon ProgramIcon()
{
    return QIcon::fromTheme(ProgramIconName, AppIcon(ProgramIconName));
}

QStringList AppIconNames()
{
    EnsureResources();
    QStringList names;
    for (const QString& file : QDir(IconFolder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names.push_back(file.chopped(4));
    return names;
}
