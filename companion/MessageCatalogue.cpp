/*
 * Keeps the texts of the message boxes in two constant tables and shows an entry by its index.
 * ShowCatalogueMessage and ShowCountedMessage look the entry up through the function that checks
 * the index, then both end in Show; the counted one puts its number into the text first.
 */
#include "MessageCatalogue.h"

#include "CentredMessageBox.h"

namespace {
// Plain C strings only: a QString built on this library's read-only data would dangle
// once the library is unloaded, should Qt keep a copy.
constexpr CatalogueEntry kCatalogue[kCatalogueSize] = {
    {"WARNING", QMessageBox::Warning,
     "WARNING: Some duplicate entry(s) were detected and were not added."},
    {"WARNING", QMessageBox::Warning,
     "WARNING: URL's are not supported this entry will be ignored."},
    {"ERROR", QMessageBox::Critical, "ERROR: Not a valid .pls file."},
    {"ERROR", QMessageBox::Critical, "ERROR: File does not exist or path is incorrect."},
    {"ERROR", QMessageBox::Critical,
     "ERROR: Configuration file not found any previously stored information could not be "
     "loaded, a new configuration file will be made when the application is closed."},
    {"NOTIFICATION", QMessageBox::Information,
     "NOTE: Please read the helpfile before use by pressing the 'p' key on your keyboard."},
    {"NOTE", QMessageBox::Information,
     "NOTE: TWK and OGG Extension registered please download a DirectShow filter for ogg "
     "file playback."},
    {"About", QMessageBox::Information,
     "Version: 3.5\nAuthor: The Tunewick developers\nContact: tunewick@localhost"},
    {"ERROR", QMessageBox::Critical, "ERROR: Filetype is not supported."},
    {"ERROR", QMessageBox::Critical, "ERROR: OGG Extension could not be registered."},
    {"ERROR", QMessageBox::Critical, "ERROR: There are no tracks in the list to save."},
    {"ERROR", QMessageBox::Critical, "ERROR: CopyData Reciever Not Found!"},
    {"ERROR", QMessageBox::Critical, "ERROR: The playlist could not be saved."},
};
// Indexed separately from kCatalogue: index 0 here and index 0 there are different messages. The
// position in the table is the index callers pass, so reordering entries changes what they show.
constexpr CatalogueEntry kCounted[kCountedMessages] = {
    {"WARNING", QMessageBox::Warning,
     "WARNING: %1 track(s) were not written to the playlist, their name or path holds a "
     "line break."},
};

void Show(const CatalogueEntry& entry, const QString& text) {
    // fromLatin1 copies the characters into the QString's own storage, so the box does not refer
    // to the tables. exec blocks until the box is closed.
    CentredMessageBox box(entry.icon, QString::fromLatin1(entry.caption), text);
    box.exec();
}
}  // namespace

const CatalogueEntry* CountedEntryAt(int index) {
    // As unsigned, a negative index becomes a huge number (-1 turns into 4294967295), so one
    // comparison refuses both ends of the range.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kCountedMessages)) return nullptr;
    return &kCounted[index];
}

void ShowCountedMessage(int index, long long count) {
    const CatalogueEntry* entry = CountedEntryAt(index);
    if (!entry) return;
    // arg replaces the %1: a count of 3 reads "WARNING: 3 track(s) were not written...".
    Show(*entry, QString::fromLatin1(entry->text).arg(count));
}

const CatalogueEntry* CatalogueEntryAt(int index) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kCatalogueSize)) return nullptr;
    return &kCatalogue[index];
}

void ShowCatalogueMessage(int index) {
    const CatalogueEntry* entry = CatalogueEntryAt(index);
    if (!entry) return;
    // Used without arg, so a %1 in a catalogue text would be shown as it stands.
    Show(*entry, QString::fromLatin1(entry->text));
}
