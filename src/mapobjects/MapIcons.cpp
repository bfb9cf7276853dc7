#include "mapobjects/MapIcons.h"

#include <QString>

#include <map>
#include <string>

// The resources of a static library are registered by hand, once, before their first use. The
// registration names a function of the global namespace, so this stays outside any namespace.
static void RegisterMapIconResources()
{
    Q_INIT_RESOURCE(Mapicons);
}

const QImage& MapIcon(const char* name)
{
    static const bool registered = [] {
        RegisterMapIconResources();
        return true;
    }();
    (void)registered;
    static std::map<std::string, QImage> loaded;
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        QImage image(QStringLiteral(":/mapobjects/%1.png").arg(QLatin1String(name)));
        if (!image.isNull())
            image = image.convertToFormat(QImage::Format_ARGB32);
        found = loaded.emplace(name, std::move(image)).first;
    }
    return found->second;
}
