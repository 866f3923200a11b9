#pragma once
// The soak run: a shown form plays short generated tracks of every type and changes track
// `changes` times, by the end-of-track rules and by Next, pumping the event loop so the
// display tick runs throughout. Reports the resident memory at the start and the end and
// every change that failed to start or to end.
#include <cstdio>
#include <string>
#include <vector>

class SoakRun {
  public:
    struct Options {
        int changes = 1000;
        double trackSeconds = 0.5;
        int naturalEvery = 4;            // every n-th change waits for the track's own end
        std::vector<std::string> kinds;  // BenchMedia kinds to play; empty: all
    };

    explicit SoakRun(Options options) : options_(options) {}
    // 0 when every change played and the memory stayed flat.
    int Run();

  private:
    bool Prepare();
    // Pumps events until row plays (position moving) or the deadline passes.
    bool WaitPlaying(int row, double deadlineSeconds);
    int NextRow(int row) const;
    void Error(int change, const std::string& what);

    Options options_;
    std::vector<std::string> tracks_;
    int errors_ = 0;
};
