#pragma once
// The catalogue messages of the player: caption, icon and text of each box.
#include <QMessageBox>

struct CatalogueEntry {
    const char* caption;
    QMessageBox::Icon icon;
    const char* text;
};

constexpr int kCatalogueSize = 13;

// The entry at index 0..12, or nullptr for any other index.
const CatalogueEntry* CatalogueEntryAt(int index);

// Shows the entry at index as a modal box with one OK button; other indices show nothing.
void ShowCatalogueMessage(int index);

// Messages that name a number, apart from the catalogue: 0 is the tracks a playlist save
// left out. Their text holds "%1" where the number goes.
constexpr int kCountedMessages = 1;
const CatalogueEntry* CountedEntryAt(int index);
// Shows counted message index with count in its text; other indices show nothing.
void ShowCountedMessage(int index, long long count);
