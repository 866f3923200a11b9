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
