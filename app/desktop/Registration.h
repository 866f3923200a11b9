#pragma once
// First-run registration (the playlist association and the OGG device mapping) and the
// help pages.
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>

#include "Registry.h"

using MessageFunction = std::function<void(std::uint8_t)>;
using UrlOpener = std::function<void(const QUrl&)>;

// Writes one string value. path holds the key and the value name, split at its last '\';
// a trailing '\' names the key's default value. Paths are cut to 255 characters first.
// False (nothing touched) when the path holds no '\' or the value cannot be written.
bool WriteRegValue(RegistryRoot root, const std::string& path, const std::string& data);

// Maps ".ogg" to the MPEGVideo device, then shows catalogue message 6 (written) or 9 (not).
// message defaults to DllMsg.
void RegisterOggMci(const MessageFunction& message = {});

// Registers ".<ext>" (icon and open command) for programPath, by default the running program,
// both as registry values and as the desktop's association.
void RegisterFileType(const std::string& ext, const std::string& programPath = {});

// Where the help pages are looked for, and how a page is handed to the desktop.
struct HelpContext {
    std::string folder;
    UrlOpener open;
};

// <programFolder>/help when it exists, else <programFolder>/../share/tunewick/help when
// that exists, else <programFolder>/help.
std::string HelpFolderFor(const std::string& programFolder);

// The running program's help folder, opened in the desktop's browser.
HelpContext DefaultHelpContext();

// The page file for a topic "::/<page>" in folder, or empty when the topic is malformed.
std::string HelpTopicFile(const std::string& folder, const std::string& topic);

// Opens a help topic ("::/faq.htm") or the start page; nothing happens when the page is
// missing.
void OpenHelpTopic(const std::string& topic, const HelpContext& help = DefaultHelpContext());
void OpenHelpFile(const HelpContext& help = DefaultHelpContext());
