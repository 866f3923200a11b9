/*
 * Makes a uniquely named folder on construction and deletes it on destruction. If creation fails,
 * Path() is empty, so tests must check it before building file names from it.
 */
#pragma once
// A private temporary folder for one test, removed with everything in it.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer.
        std::string tmpl = (std::filesystem::temp_directory_path() / "tw-tracks-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl + "/";
    }
    ~TempDir() {
        if (path_.empty()) return;
        std::error_code ec;
        // Gives the owner full access again in case a test took it away, since removal needs it.
        // The error_code overloads report errors without throwing from the destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, with its trailing '/'.
    const std::string& Path() const { return path_; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string file = path_ + name;
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::string path_;
};
