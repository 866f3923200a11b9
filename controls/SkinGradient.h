#pragma once
// The two-colour gradient of the skinned controls: channels start at S and after each
// step move 1/N of their remaining distance towards T, so T is approached but never
// reached. Works on the raw bytes of the 32-bit values (system colours unresolved).
#include "Color.h"

class SkinGradient {
  public:
    SkinGradient(TColor start, TColor target, int divisor);

    TColor Current() const;  // the colour of the current step
    void Advance();
    TColor Next();  // the current step's colour, then advances

    static TColor At(TColor start, TColor target, int divisor, int step);

  private:
    double channel_[3];
    double target_[3];
    int divisor_;
};
