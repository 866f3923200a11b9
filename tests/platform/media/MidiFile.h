#pragma once
// Standard MIDI files written byte by byte for the tests: format 0, one track, 480 ticks to
// the quarter note at the default 120 bpm (a quarter lasts 0.5 s).
#include <cstdint>
#include <string>
#include <vector>

class MidiFile {
  public:
    // Events take effect `ticks` after the one before.
    void Program(std::uint32_t ticks, int channel, int program);
    void NoteOn(std::uint32_t ticks, int channel, int note, int velocity);
    void NoteOff(std::uint32_t ticks, int channel, int note);
    std::string Bytes() const;

    // Four piano notes (C4 E4 G4 C5) struck together at velocity 100, held one second.
    static std::string PianoChord();
    // Six instruments, three notes each, struck together at full velocity, eight times.
    static std::string BusyTune();

  private:
    void Event(std::uint32_t ticks, std::vector<std::uint8_t> bytes);
    std::string track_;
};
