#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "PlayList.h"

namespace {

constexpr int kMaxLinkHops = 40;
constexpr std::size_t kMaxTemporaryBase = 200;  // bytes of the target's name in a temporary

// The process umask without changing it: the kernel reports it in /proc (Linux 4.7+);
// otherwise it is read by setting and restoring it.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// The file a write lands on: path itself, or what a chain of symbolic links finally leads
// to (which need not exist yet: a dangling link is written through, too). Empty for a
// link that cannot be read or a loop.
std::string ResolveTarget(std::string path) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || std::size_t(n) >= link.size()) return {};
        link.resize(std::size_t(n));
        path = link.front() == '/' ? link : FolderOf(path) + link;
    }
    return {};
}

// The target's name as a temporary's name holds it: at most kMaxTemporaryBase bytes, cut
// before a UTF-8 continuation byte so that the name stays valid text where it was.
std::string TemporaryBase(const std::string& base) {
    std::size_t cut = std::min(base.size(), kMaxTemporaryBase);
    if (cut < base.size())
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    return base.substr(0, cut);
}

// Removes the temporaries of one target that no write holds: a write keeps its temporary
// locked until the rename, so an unlocked one was left by a write that died.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const uid_t me = geteuid();
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
        const std::string file = folder + std::string(name);
        const int fd =
            open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(file.c_str());
        close(fd);
    }
    closedir(dir);
}

// Creates and locks a new temporary from tmpl ("...XXXXXX"); -1 on failure. A temporary
// that a concurrent cleaner removed before it was locked is replaced by a fresh one.
int CreateTemporary(const std::string& tmpl, std::string& name) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        name = tmpl;
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        flock(fd, LOCK_EX);  // where locks are unsupported, nothing is ever cleaned either
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    return -1;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = ResolveTarget(path);
    if (target.empty() || target.back() == '/') return false;
    struct stat old {};
    bool replacing = false;
    if (lstat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) return false;
        replacing = true;
    } else if (errno != ENOENT) {
        return false;
    }

    const std::string folder = FolderOf(target);
    const std::string prefix =
        "." + TemporaryBase(target.substr(folder.size())) + std::string(kTemporaryTag);
    RemoveStaleTemporaries(folder, prefix);

    std::string temp;
    const int fd = CreateTemporary(folder + prefix + "XXXXXX", temp);
    if (fd < 0) return false;
    bool ok = true;
    if (replacing) {
        // The owner first: changing it clears the set-id bits that the mode then restores.
        if (geteuid() == 0) ok = fchown(fd, old.st_uid, old.st_gid) == 0;
        ok = ok && fchmod(fd, old.st_mode & 07777) == 0;
    } else {
        ok = fchmod(fd, 0666 & ~CurrentUmask()) == 0;
    }
    ok = ok && WriteAll(fd, bytes) && fsync(fd) == 0;
    // Renamed while still locked, so that no cleaner takes it for a stale one.
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    close(fd);
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the new content is in place either way.
    const int dirFd =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

bool ReadFileBytes(const std::string& path, std::string& out, std::uint64_t maxBytes) {
    out.clear();
    // Non-blocking so that a FIFO given as a path cannot hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              std::uint64_t(st.st_size) <= maxBytes;
    if (ok) {
        out.reserve(std::size_t(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            out.append(buffer, std::size_t(n));
            if (out.size() > maxBytes) {  // grew while being read
                ok = false;
                break;
            }
        }
    }
    close(fd);
    if (!ok) out.clear();
    return ok;
}
