/*
 * Asks Qt for the primary screen's free area, with a fixed rectangle as fallback.
 */
#include "platform/DesktopWorkArea.h"

#include <QGuiApplication>
#include <QScreen>

QRect GetDesktopWorkArea()
{
    // The cast gives null without an application or with a plain QCoreApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect r = screen->availableGeometry();
            if (r.isValid())
                return r;
        }
    }
    return QRect(0, 0, 1024, 768);
}
