#pragma once
// One shown main form on the real GStreamer device (the sound server named by
// $TW_BENCH_MONITOR's sink, else fakesink in real time) with a private
// configuration folder, the built companion library, and every modal box answered.
// Lives from first use until Release(), which main() calls before the application ends.
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "ModalWatcher.h"

class GstMediaDevice;
class TFrmMain;

class BenchForm {
  public:
    static BenchForm& Get();
    static void Release();

    TFrmMain& Form() { return *form_; }
    // A scratch folder that lives as long as the form.
    std::string Folder(const std::string& sub) const;
    int BoxesShown() const { return int(modals_.Boxes().size()); }

    // Points XDG folders at dir, writes a configuration so start-up shows no box, and
    // finds the companion library beside the build's program.
    static void PrepareEnvironment(const QTemporaryDir& dir);
    // Runs the event loop for ms.
    static void Pump(int ms);
    // The resident set size of this process in kB (/proc/self/status).
    static long ResidentKb();

  private:
    BenchForm();
    ~BenchForm();

    QTemporaryDir home_;
    ModalWatcher modals_;
    std::shared_ptr<GstMediaDevice> device_;
    std::unique_ptr<TFrmMain> form_;
};
