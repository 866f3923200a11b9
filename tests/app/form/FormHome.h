#pragma once
// A private home for a form on the real media device: configuration and data folders under
// home, a configuration at full volume, and the companion library from the build.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "TFrmMain.h"
#include "TNWK_DLL.h"

// False when the configuration file cannot be written.
inline bool PrepareFormHome(const QTemporaryDir& home) {
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    QDir().mkpath(home.filePath("config/tunewick"));
    QFile config(QString::fromStdString(TFrmMain::ConfigFilePath()));
    if (!config.open(QIODevice::WriteOnly) || config.write("VOL=0\r\n") != 7) return false;
    config.close();
    const QByteArray build = qgetenv("TW_BUILD_DIR");
    SetCompanionLibrarySearchPathsForTesting(
        {(build.isEmpty() ? std::string(".") : build.toStdString()) + "/TNWK.dll"});
    return true;
}
