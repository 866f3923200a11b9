#include "DynamicLibrary.h"

#include <dlfcn.h>

DynamicLibrary::~DynamicLibrary() {
    Close();
}

bool DynamicLibrary::Open(const std::vector<std::string>& paths) {
    Close();
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        // Bind everything now, so a library with missing dependencies fails here, not
        // in the middle of a call.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) return true;
    }
    return false;
}

void DynamicLibrary::Close() {
    if (!handle_) return;
    dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}
