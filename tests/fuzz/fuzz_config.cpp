// The configuration file: any bytes parse without fault into in-range actions; a written
// file reads back as the settings it was written from.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ConfigFormat.h"
#include "FuzzCheck.h"

namespace {

// Runs the same input through the configuration parser twice over. First the raw bytes are parsed
// and each action is checked against the limits for its kind. Then the bytes are drawn as
// settings, formatted, parsed again and compared action by action. The default folder matters in
// that second part, since it replaces a folder the file can't hold.
const std::string kDefaultFolder = "/home/user/";

bool HoldsLineEnd(const std::string& s) {
    return s.find_first_of("\r\n") != s.npos;
}

// Compares all three fields, so an action that carries only a number must have empty text, and a
// folder action the value 0.
void CheckAction(const ConfigAction& a, ConfigAction::Kind kind, const std::string& text,
                 int value) {
    FUZZ_CHECK(a.kind == kind);
    FUZZ_CHECK(a.text == text);
    FUZZ_CHECK(a.value == value);
}

// The folder the next start sees: one that cannot stand on a line of its own is not kept.
std::string StoredFolder(const std::string& folder) {
    return folder.empty() || HoldsLineEnd(folder) ? kDefaultFolder : folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const ConfigAction& a : ParseConfig(bytes)) {
        switch (a.kind) {
            case ConfigAction::AddFolder:
                FUZZ_CHECK(a.text.size() <= 34996);
                break;
            case ConfigAction::ListFolder:
                FUZZ_CHECK(a.text.size() <= 34995);
                break;
            case ConfigAction::Hint:
                FUZZ_CHECK(a.value == 0 || a.value == 1);
                break;
            case ConfigAction::Volume:
            case ConfigAction::Theme:
                FUZZ_CHECK(a.value >= 0 && a.value <= 255);
                break;
            case ConfigAction::Tray:
            case ConfigAction::StartMsg:
                FUZZ_CHECK(a.text.empty());
                break;
        }
    }

    // Starts again from the first byte: both parts use the whole input independently.
    FuzzedDataProvider fdp(data, size);
    ConfigSettings s;
    s.Volume = fdp.ConsumeIntegralInRange(0, 255);     // VOL keeps three characters
    s.ThemeIndex = fdp.ConsumeIntegralInRange(0, 99);  // THEME keeps two
    s.ShowHint = fdp.ConsumeBool();
    s.MinToTray = fdp.ConsumeBool();
    s.LastAddFolder = fdp.ConsumeRandomLengthString(300);
    s.LastListFolder = fdp.ConsumeRandomLengthString(300);

    const std::vector<ConfigAction> read = ParseConfig(FormatConfig(s, kDefaultFolder));
    // Tray is written only when it is on, so its absence is how the file says off.
    FUZZ_CHECK(read.size() == (s.MinToTray ? 6u : 5u));
    std::size_t i = 0;
    // The checks follow the order in which the actions are read back; i moves past Tray only when
    // there is one.
    CheckAction(read[i++], ConfigAction::AddFolder, StoredFolder(s.LastAddFolder), 0);
    CheckAction(read[i++], ConfigAction::ListFolder, StoredFolder(s.LastListFolder), 0);
    CheckAction(read[i++], ConfigAction::Volume, "", s.Volume);
    CheckAction(read[i++], ConfigAction::Hint, "", s.ShowHint ? 1 : 0);
    if (s.MinToTray) CheckAction(read[i++], ConfigAction::Tray, "", 1);
    CheckAction(read[i++], ConfigAction::Theme, "", s.ThemeIndex);
    return 0;
}
