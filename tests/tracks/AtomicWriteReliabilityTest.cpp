// Saves that go wrong underneath the writer: a disk that fills up and a process killed
// mid-save must never leave a truncated playlist where a good one stood.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "AtomicFile.h"
#include "PlaylistWriter.h"
#include "TempDir.h"

namespace {

std::set<std::string> EntriesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

std::vector<PlayList> ManyTracks(std::size_t count) {
    std::vector<PlayList> tracks;
    tracks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path = "/home/user/Music/Album " + std::to_string(i / 12) + "/Track " +
                                 std::to_string(i) + ".mp3";
        tracks.push_back(MakeTrack(TrackDisplayName(path), path));
    }
    return tracks;
}

// A tmpfs of 64 KiB mounted on a private folder; unmounted when the test ends.
class TinyDisk {
  public:
    TinyDisk() {
        if (dir_.Path().empty()) {
            why_ = "no temporary folder";
        } else if (geteuid() != 0) {
            why_ = "mounting a small tmpfs needs root";
        } else if (mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            why_ = std::string("mounting a small tmpfs failed: ") + std::strerror(errno);
        } else {
            mounted_ = true;
        }
    }
    ~TinyDisk() {
        if (mounted_) umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    const std::string& Path() const { return dir_.Path(); }

  private:
    TempDir dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace

TEST(AtomicWriteReliability, FullDiskKeepsTheOldPlaylist) {
    TinyDisk disk;
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const std::vector<PlayList> tracks = ManyTracks(3000);  // about 150 KiB in any format
    for (const char* name : {"list.twk", "list.m3u", "list.pls"}) {
        SCOPED_TRACE(name);
        const std::string path = disk.Path() + name;
        const std::string old = FormatM3u(ManyTracks(3));
        ASSERT_TRUE(WriteFileAtomically(path, old));

        EXPECT_FALSE(WritePlaylist(path, tracks));
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(path, bytes, kMaxPlaylistBytes));
        EXPECT_EQ(bytes, old);
        EXPECT_EQ(EntriesIn(disk.Path()), std::set<std::string>{name});

        // The failed save gave its space back: a small save still fits.
        EXPECT_TRUE(WritePlaylist(path, ManyTracks(5)));
        ASSERT_TRUE(std::filesystem::remove(path));
    }

    // A save that never fits creates no file at all.
    EXPECT_FALSE(WritePlaylist(disk.Path() + "new.m3u", tracks));
    EXPECT_TRUE(EntriesIn(disk.Path()).empty());
}

namespace {

// When the parent kills the saving child, judged by the temporary file's progress.
enum class KillAt { TempAppears, HalfWritten, FullyWritten };

}  // namespace

TEST(AtomicWriteReliability, KilledSaveLeavesOldOrNewFileWhole) {
    // About 10 MB: a long list written 100 times over keeps the set-up cheap.
    const std::string chunk = FormatTwk(ManyTracks(2000));
    std::string payload;
    for (int i = 0; i < 100; ++i) payload += chunk;
    const std::string old = FormatTwk(ManyTracks(10));
    int killedMidSave = 0;
    for (KillAt when : {KillAt::TempAppears, KillAt::HalfWritten, KillAt::FullyWritten}) {
        SCOPED_TRACE(int(when));
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const std::string target = dir.Path() + "big.twk";
        ASSERT_TRUE(WriteFileAtomically(target, old));

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(WriteFileAtomically(target, payload) ? 0 : 1);

        // Watch the file being written (a temporary one, or the target rewritten in place)
        // and kill the child once it has the wanted size.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool killed = false, reaped = false;
        while (!killed && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(child, nullptr, WNOHANG) == child) {  // finished first
                reaped = true;
                break;
            }
            for (const std::string& name : EntriesIn(dir.Path())) {
                struct stat st {};
                if (stat((dir.Path() + name).c_str(), &st) != 0) continue;
                const auto size = std::size_t(st.st_size);
                if (name == "big.twk" && size == old.size()) continue;
                if (when == KillAt::TempAppears ||
                    (when == KillAt::HalfWritten && size >= payload.size() / 2) ||
                    (when == KillAt::FullyWritten && size == payload.size())) {
                    kill(child, SIGKILL);
                    killed = true;
                }
            }
            if (!killed) std::this_thread::yield();
        }
        if (!reaped) {
            if (!killed) kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (killed && WIFSIGNALED(status)) ++killedMidSave;
        }

        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(target, bytes, kMaxPlaylistBytes));
        EXPECT_TRUE(bytes == old || bytes == payload)
            << "target holds " << bytes.size() << " bytes";
        std::set<std::string> rest = EntriesIn(dir.Path());
        EXPECT_EQ(rest.erase("big.twk"), 1u);
        EXPECT_LE(rest.size(), 1u);
        for (const std::string& stray : rest)
            EXPECT_TRUE(stray.starts_with(".big.twk" + std::string(kTemporaryTag))) << stray;

        // The next save replaces the target whatever was left behind, and removes what the
        // killed save left.
        EXPECT_TRUE(WriteFileAtomically(target, "File0 =/a/b.mp3\r\n"));
        ASSERT_TRUE(ReadFileBytes(target, bytes, kMaxPlaylistBytes));
        EXPECT_EQ(bytes, "File0 =/a/b.mp3\r\n");
        EXPECT_EQ(EntriesIn(dir.Path()), std::set<std::string>{"big.twk"});
    }
    // Had every save finished before a kill, the test would have shown nothing.
    EXPECT_GE(killedMidSave, 1);
}
