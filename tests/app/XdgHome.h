/*
 * The constructor remembers both XDG variables, creates the two folders inside a temporary
 * directory and points the process environment at them, so that code in this process and children
 * inheriting its environment use them. The destructor puts the variables back before the members,
 * and with them the temporary directory, are destroyed. The environment is shared by the whole
 * process, so overlapping instances must end in reverse order of creation.
 */
#pragma once
// A private XDG configuration and data home for one test, restored afterwards.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

class XdgHome {
  public:
    XdgHome() : savedConfig_(qgetenv("XDG_CONFIG_HOME")), savedData_(qgetenv("XDG_DATA_HOME")) {
        QDir().mkpath(Config());
        QDir().mkpath(Data());
        Point(Config(), Data());
    }
    ~XdgHome() {
        qputenv("XDG_CONFIG_HOME", savedConfig_);
        qputenv("XDG_DATA_HOME", savedData_);
    }
    XdgHome(const XdgHome&) = delete;
    XdgHome& operator=(const XdgHome&) = delete;

    QString Root() const { return dir_.path(); }
    QString Config() const { return dir_.path() + "/config"; }
    QString Data() const { return dir_.path() + "/data"; }

    // Points the configuration home below a regular file, where nothing can be created.
    void MakeConfigUnwritable() {
        // Creating a directory below a regular file fails even for root, which permission bits
        // alone would not ensure.
        QFile blocker(Root() + "/blocker");
        blocker.open(QIODevice::WriteOnly);
        Point(Root() + "/blocker/config", Data());
    }

    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

  private:
    static void Point(const QString& config, const QString& data) {
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    }

    QByteArray savedConfig_;
    QByteArray savedData_;
    QTemporaryDir dir_;
};
