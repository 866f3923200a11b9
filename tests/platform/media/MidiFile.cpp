/*
 * Builds a MIDI file in memory. The event methods append a delta time and a message to one growing
 * track string, so events must be added in playing order. Bytes then puts the file and track
 * headers before a copy of that track and closes it with an end marker. The two tunes are made
 * through the same calls, with chords formed by giving simultaneous events a delta of zero.
 */
#include "MidiFile.h"

void MidiFile::Event(std::uint32_t ticks, std::vector<std::uint8_t> bytes) {
    // The delta time as a variable-length quantity, most significant group first.
    std::string delta(1, char(ticks & 0x7F));
    // Groups after the first get the top bit, which says more follow: 960 gives 0x40, then 7 is
    // put before it as 0x87, so the bytes are 87 40. Zero skips the loop and stays one byte.
    for (ticks >>= 7; ticks != 0; ticks >>= 7) delta.insert(0, 1, char(0x80 | (ticks & 0x7F)));
    track_ += delta;
    track_.append(bytes.begin(), bytes.end());
}

void MidiFile::Program(std::uint32_t ticks, int channel, int program) {
    // The channel shares the status byte with the message type, so it must be 0 to 15. Data bytes
    // must stay below 128, or they would read as status bytes.
    Event(ticks, {std::uint8_t(0xC0 | channel), std::uint8_t(program)});
}

void MidiFile::NoteOn(std::uint32_t ticks, int channel, int note, int velocity) {
    Event(ticks, {std::uint8_t(0x90 | channel), std::uint8_t(note), std::uint8_t(velocity)});
}

void MidiFile::NoteOff(std::uint32_t ticks, int channel, int note) {
    Event(ticks, {std::uint8_t(0x80 | channel), std::uint8_t(note), 0x40});
}

std::string MidiFile::Bytes() const {
    // The length is given because the literal starts with a zero byte. Working on a copy leaves
    // track_ open for further events.
    const std::string track = track_ + std::string("\x00\xFF\x2F\x00", 4);  // end of track
    // Division 0x01E0 is 480 ticks a quarter. The literal holds zeros, so its 18 bytes are counted
    // out.
    std::string out("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk", 18);
    const auto n = std::uint32_t(track.size());
    // The track length is big-endian and includes the end marker.
    for (int shift = 24; shift >= 0; shift -= 8) out += char((n >> shift) & 0xFF);
    return out + track;
}

std::string MidiFile::PianoChord() {
    MidiFile midi;
    midi.Program(0, 0, 0);
    for (const int note : {60, 64, 67, 72}) midi.NoteOn(0, 0, note, 100);
    // Only the first release waits the 960 ticks; the others follow at zero, so all four notes end
    // together.
    std::uint32_t wait = 960;
    for (const int note : {60, 64, 67, 72}) {
        midi.NoteOff(wait, 0, note);
        wait = 0;
    }
    return midi.Bytes();
}

std::string MidiFile::BusyTune() {
    constexpr int kPrograms[] = {0,  48, 30,
                                 61, 19, 81};  // piano, strings, guitar, brass, organ, lead
    constexpr int kNotes[] = {48, 55, 60, 64, 67, 72};
    MidiFile midi;
    for (int channel = 0; channel < 6; ++channel) midi.Program(0, channel, kPrograms[channel]);
    for (int beat = 0; beat < 8; ++beat) {
        std::vector<std::pair<int, int>> struck;
        for (int channel = 0; channel < 6; ++channel)
            for (int k = 0; k < 3; ++k) {
                // The middle note goes up an octave: channel 0 on beat 0 plays 48, 67 and 60. The
                // three notes of a channel always differ, so each release matches one strike.
                const int note = kNotes[(channel + k + beat) % 6] + 12 * (k % 2);
                midi.NoteOn(0, channel, note, 127);
                struck.emplace_back(channel, note);
            }
        // 240 ticks are 0.25 s. The next beat strikes at delta zero after these releases, so the
        // eight beats run on without a gap for 2 s.
        std::uint32_t wait = 240;
        for (const auto& [channel, note] : struck) {
            midi.NoteOff(wait, channel, note);
            wait = 0;
        }
    }
    return midi.Bytes();
}
