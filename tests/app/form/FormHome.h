#pragma once
// A private home for a form test: configuration and data folders under home, and the
// companion library from the build.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "TFrmMain.h"
#include "TNWK_DLL.h"

inline void PrepareFormFolders(const QTemporaryDir& home) {
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    QDir().mkpath(home.filePath("config/tunewick"));
    const QByteArray build = qgetenv("TW_BUILD_DIR");
    SetCompanionLibrarySearchPathsForTesting(
        {(build.isEmpty() ? std::string(".") : build.toStdString()) + "/TNWK.dll"});
}

// The folders, and a configuration at full volume for a form on the real media device.
// False when the configuration file cannot be written.
inline bool PrepareFormHome(const QTemporaryDir& home) {
    PrepareFormFolders(home);
    const QByteArray fullVolume = "VOL=0\r\n";
    QFile config(QString::fromStdString(TFrmMain::ConfigFilePath()));
    return config.open(QIODevice::WriteOnly) && config.write(fullVolume) == fullVolume.size();
}
