#pragma once
// Pictures of forms for a person to look at: written only when VELMORA_SCREENSHOT_DIR names a
// folder, so an ordinary test run leaves no files behind.
#include <QDir>
#include <QString>
#include <QWidget>

inline void SaveScreenshot(QWidget *w, const QString &fileName)
{
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + fileName);
}

inline bool ScreenshotsWanted() { return !qEnvironmentVariable("VELMORA_SCREENSHOT_DIR").isEmpty(); }
