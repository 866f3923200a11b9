#pragma once
// The figures `make bench` reports, in table order, each with its target. A figure's key
// names its samples: a Google Benchmark run ("playlist/load_m3u/10000"), a counter of one
// ("playback/double_click/0#mode2_ms"), or a whole-process sample ("process/startup_ms").
// Sound figures are timed on a sound server's monitor (bench/SoundProbe.h).
#include <QString>
#include <vector>

struct BenchFigure {
    QString key;
    QString label;
    QString unit;
    double limit = -1;  // the figure holds when its median is at most this; < 0: no target
    QString target;     // as printed
    // The samples of the same step by a bare GStreamer player in the same run; the table
    // prints their median and the ratio beside the figure's.
    QString reference;
};

class BenchFigures {
  public:
    static const std::vector<BenchFigure>& All();
};
