#pragma once
// A shared library held open for the lifetime of this object: Open() loads the first
// path of a list that loads, Symbol() looks up an export, the destructor unloads it.
#include <string>
#include <vector>

class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Tries each path in order; a path without "/" goes through the system's library
    // search. Any library held before is released first.
    bool Open(const std::vector<std::string>& paths);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // The address of the export named name, or nullptr.
    void* Symbol(const char* name) const;
    template <class Function>
    Function FunctionNamed(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }

  private:
    void* handle_ = nullptr;
};
