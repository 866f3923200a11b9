#pragma once
// A fresh main form per test on the simulated media device, with a private configuration
// folder, the built companion library, and every modal box answered.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "AppCommand.h"
#include "FormHome.h"
#include "FormState.h"
#include "Glyphs.h"
#include "ModalWatcher.h"
#include "SimMediaDevice.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TSkinProgressBar.h"
#include "TSkinTrackBar.h"
#include "TTitleStrip.h"

class FormFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        PrepareFormFolders(home_);
        QDir().mkpath(home_.filePath("media"));
        device = std::make_shared<SimMediaDevice>();
    }

    void TearDown() override {
        form.reset();
        SetCompanionLibrarySearchPathsForTesting({});
    }

    // A configuration file with these lines (joined by CR LF), so start-up shows no
    // missing-file message.
    void WriteConfig(const std::string& text) {
        QFile f(QString::fromStdString(TFrmMain::ConfigFilePath()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    std::string ReadConfig() const {
        QFile f(QString::fromStdString(TFrmMain::ConfigFilePath()));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().toStdString();
    }

    void CreateForm(std::vector<std::string> commandLineArgs = {}) {
        form = std::make_unique<TFrmMain>(device, std::move(commandLineArgs));
    }

    // A media file the simulated device knows, of lengthMs; it exists on disk too, since
    // the double-click checks the file.
    std::string Track(const std::string& name, std::uint32_t lengthMs = 60000) {
        const std::string path =
            home_.filePath("media/" + QString::fromStdString(name)).toStdString();
        QFile f(QString::fromStdString(path));
        if (f.open(QIODevice::WriteOnly)) f.write("x");
        device->AddFile(path, lengthMs);
        return path;
    }

    // Writes bytes to media/name and returns the file's path.
    QString WriteMedia(const QString& name, const std::string& bytes) {
        const QString path = home_.filePath("media/" + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes.data(), qint64(bytes.size()));
        return path;
    }

    // Appends n tracks t0.mp3 ... and returns their paths.
    std::vector<std::string> AddTracks(int n, std::uint32_t lengthMs = 60000) {
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            paths.push_back(Track("t" + std::to_string(i) + ".mp3", lengthMs));
            form->AppendTrack(TrackDisplayName(paths.back()), paths.back());
        }
        return paths;
    }

    // Lets queued notifications and timers run.
    void Pump(int ms = 0) { QTest::qWait(ms); }

    std::uint8_t Mode() const { return form->State.MediaPlayer->Mode(); }
    QString Glyph() const { return form->BtnPlay->Caption(); }
    QString Folder(const char* sub) const { return home_.filePath(sub); }

    QTemporaryDir home_;
    std::shared_ptr<SimMediaDevice> device;
    std::unique_ptr<TFrmMain> form;
    ModalWatcher modals;
};
