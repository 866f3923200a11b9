// The library's only entry points, with C linkage and default visibility; everything
// else stays hidden so that unloading really unloads. No exception crosses them.
#include "FileDialogs.h"
#include "MessageCatalogue.h"

#define TNWK_EXPORT extern "C" __attribute__((visibility("default")))

TNWK_EXPORT void Msg(int index) {
    try {
        ShowCatalogueMessage(index);
    } catch (...) {
    }
}

TNWK_EXPORT void MsgCount(int index, long long count) {
    try {
        ShowCountedMessage(index, count);
    } catch (...) {
    }
}

TNWK_EXPORT const char* OpenSaveDialog(int kind, const char* folder) {
    try {
        return RunOpenSaveDialog(kind, folder);
    } catch (...) {
        return kCancelled;
    }
}
