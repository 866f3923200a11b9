#pragma once
// The "registry" the program writes to, backed by files in the user's configuration
// folder ($XDG_CONFIG_HOME/tunewick, else ~/.config/tunewick).
//
// Keys use '\' as their separator. The LocalMachine key "Software\Tunewick\MCI Extensions"
// is the media layer's extension table (file mci-extensions, lines "ext=DeviceType");
// every other key lives in registry.ini.
#include <string>

enum class RegistryRoot { ClassesRoot, LocalMachine };

// The registry key that maps file extensions to media device types.
inline constexpr const char* kMciExtensionsKey = "Software\\Tunewick\\MCI Extensions";

// Creates the key when needed and sets one string value; an empty valueName sets the key's
// default value. False when the value cannot be stored (unwritable folder, or a name or
// data that the backing file cannot hold).
bool RegistrySetValue(RegistryRoot root, const std::string& key, const std::string& valueName,
                      const std::string& data);

// Reads a value back; false when the key or value does not exist.
bool RegistryGetValue(RegistryRoot root, const std::string& key, const std::string& valueName,
                      std::string& data);

// $XDG_CONFIG_HOME/tunewick (fallback ~/.config/tunewick), without a trailing '/'.
std::string RegistryFolder();

// The media layer's extension table: RegistryFolder() + "/mci-extensions".
std::string MciExtensionTablePath();
