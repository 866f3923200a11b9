#pragma once
// Reads the system's font configuration on a worker thread while the toolkit starts, so
// the first text the window draws does not wait for it. Start it before the application
// object and call Wait() before the first font is used.
#include <thread>

class FontPrewarm {
  public:
    FontPrewarm();
    ~FontPrewarm();
    FontPrewarm(const FontPrewarm&) = delete;
    FontPrewarm& operator=(const FontPrewarm&) = delete;

    void Wait();

  private:
    std::thread worker_;
};
