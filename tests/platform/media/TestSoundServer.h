#pragma once
// A sound server of the test's own with a null sink named "test": PulseAudio, or PipeWire
// with its session manager and its PulseAudio-protocol server (the path a desktop's sound
// takes through pulsesink). Clients of this process reach it through PULSE_SERVER.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

enum class SoundServerKind { PulseAudio, PipeWire };

class TestSoundServer {
  public:
    // "" when the kind's programs are installed, else what is missing.
    static QString Missing(SoundServerKind kind);
    static const char* Name(SoundServerKind kind);
    SoundServerKind Kind() const { return kind_; }

    TestSoundServer(SoundServerKind kind, const QString& folder);
    ~TestSoundServer();

    // Starts the server; true once it answers.
    bool Start();
    // The end of what the server's programs logged, for a failure's message.
    QString Logs() const;
    // Ends the server the hard way, as a crash or a restart by the session does.
    void Stop();

    // Streams the server is playing now.
    int Streams();
    // Streams the server is playing now and not holding corked.
    int RunningStreams();
    // The sample format of the one stream the server plays ("s16le 2ch 44100Hz"); "" when
    // none or several play.
    QByteArray StreamFormat();
    // The latency the server runs the null sink at, in microseconds (PipeWire: the one the
    // playing stream asks of the graph); -1 when unknown.
    long SinkLatencyUs();

  private:
    QString Socket() const;
    std::optional<QByteArray> Pactl(const QStringList& args);
    bool Launch(const QString& program, const QStringList& args);

    SoundServerKind kind_;
    QString folder_;
    QProcessEnvironment env_;
    QProcess bus_;  // PipeWire's session bus
    std::vector<std::unique_ptr<QProcess>> processes_;
};
