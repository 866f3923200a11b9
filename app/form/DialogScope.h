#pragma once
// Marks a file dialog of the form as open for as long as it lives, however the command
// that opened it ends: a second add, load or save meanwhile is refused.
#include <cstdint>

class DialogScope {
  public:
    explicit DialogScope(std::uint8_t& open) : open_(open) { open_ = 1; }
    ~DialogScope() { open_ = 0; }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

  private:
    std::uint8_t& open_;
};
