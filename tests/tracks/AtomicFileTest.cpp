/*
 * Tests WriteFileAtomically and ReadFileBytes on real files, with a TempDir for each test. Besides
 * content, the write tests check node types, modes, owners and the number of entries in the
 * folder, which gives away a temporary left behind. Some change process-wide state, such as the
 * umask, the file-size limit or a signal's handling, and have to restore it for the tests that
 * follow. What needs root, or needs its absence, is skipped or left out otherwise.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "AtomicFile.h"
#include "PlaylistReader.h"
#include "TempDir.h"

namespace {

// Counts hidden entries too, so temporaries starting with a dot show up; "." and ".." are not
// counted, nor is what lies inside subfolders.
std::size_t EntriesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

}  // namespace

TEST(AtomicFile, WritesAndReplaces) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.Path() + "f.twk";
    // The length of 3 keeps the NUL and the "b" in the string, so a write or read that stopped at
    // the NUL would be noticed.
    ASSERT_TRUE(WriteFileAtomically(path, std::string("a\0b", 3)));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes, kMaxPlaylistBytes));
    EXPECT_EQ(bytes, std::string("a\0b", 3));
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    ASSERT_TRUE(ReadFileBytes(path, bytes, kMaxPlaylistBytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);  // no temporary file left

    // Mode of a new file: 0666 less the umask.
    const mode_t old = umask(027);
    const std::string fresh = dir.Path() + "fresh.twk";
    ASSERT_TRUE(WriteFileAtomically(fresh, "x"));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    // 0666 & ~027 = 0640: the group loses write access, others lose everything.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, WritesThroughSymbolicLinksToARegularFile) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_EQ(mkdir((dir.Path() + "dots").c_str(), 0755), 0);
    const std::string real = dir.Write("dots/real.conf", "old");
    // An absolute link, a relative one to it, and a dangling one (its file appears).
    const std::string link = dir.Path() + "link.conf";
    const std::string chain = dir.Path() + "chain.conf";
    const std::string dangling = dir.Path() + "dangling.conf";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    // A relative link is resolved from the folder it lies in, not from the working directory.
    // Writing to chain.conf thus takes two hops: link.conf, then dots/real.conf.
    ASSERT_EQ(symlink("link.conf", chain.c_str()), 0);
    ASSERT_EQ(symlink("dots/later.conf", dangling.c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_EQ(TempDir::Read(real), "new");
    ASSERT_TRUE(WriteFileAtomically(chain, "newer"));
    EXPECT_EQ(TempDir::Read(real), "newer");
    ASSERT_TRUE(WriteFileAtomically(dangling, "made"));
    EXPECT_EQ(TempDir::Read(dir.Path() + "dots/later.conf"), "made");
    // is_symlink looks at the link itself, so a write that renamed its temporary over the link
    // would fail here even with the right content.
    for (const std::string& l : {link, chain, dangling})
        EXPECT_TRUE(std::filesystem::is_symlink(l));
    // real.conf and later.conf; a temporary left beside either target would make it three.
    EXPECT_EQ(EntriesIn(dir.Path() + "dots"), 2u);
}

// A target that exists and is no regular file is never replaced, whether named directly or
// through a link: the write fails and the node stays what it was.
TEST(AtomicFile, NeverReplacesWhatIsNotARegularFile) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string fifo = dir.Path() + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = dir.Path() + "folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string socketPath = dir.Path() + "sock";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zeroed and the last byte is left out of the copy, so the path stays terminated.
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing the socket does not remove its node from the folder, so the case below still finds
    // it.
    close(sock);
    // A character device of our own (root only), never a system one.
    const std::string device = dir.Path() + "null";
    const bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // Returns the new link's path, so that the table below can create its links in place.
    const auto link = [&](const char* name, const std::string& to) {
        const std::string l = dir.Path() + name;
        EXPECT_EQ(symlink(to.c_str(), l.c_str()), 0) << name;
        return l;
    };
    const std::string loop = dir.Path() + "loop.m3u";
    // A link to itself never resolves to a node, so the write has no target to reach.
    link("loop.m3u", loop);

    // path is what gets written to, node what has to keep its type; they differ where path is a
    // link to node.
    struct Case {
        std::string path, node;
        std::filesystem::file_type type;
    };
    using T = std::filesystem::file_type;
    std::vector<Case> cases = {
        {fifo, fifo, T::fifo},
        {link("to-fifo.twk", fifo), fifo, T::fifo},
        {link("to-folder.pls", folder), folder, T::directory},
        {link("to-socket.m3u", socketPath), socketPath, T::socket},
        {loop, loop, T::symlink},
    };
    // Where mknod was refused, only this case is left out and the others still run.
    if (haveDevice) cases.push_back({link("to-device.config", device), device, T::character});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(WriteFileAtomically(c.path, "new"));
        // symlink_status does not follow links, so the loop is reported as a symlink instead of an
        // error.
        EXPECT_EQ(std::filesystem::symlink_status(c.node).type(), c.type);
    }
    // Counted by tag, as the total number of entries depends on whether the device could be made.
    std::size_t temporaries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (e.path().filename().string().find(kTemporaryTag) != std::string::npos) ++temporaries;
    EXPECT_EQ(temporaries, 0u);
}

TEST(AtomicFile, KeepsTheReplacedFilesModeAndOwner) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const mode_t saved = umask(022);
    // With the umask at 022, 0664 would come out as 0644 if the new file were merely created with
    // that mode. 0444 shows that a read-only file is still replaced: a rename needs write access
    // to the folder, not to the file.
    for (const mode_t mode : {0600, 0640, 0444, 0664}) {
        SCOPED_TRACE(mode);
        const std::string path = dir.Write("list.m3u", "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_TRUE(WriteFileAtomically(path, "new"));
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(TempDir::Read(path), "new");
    }
    umask(saved);
    if (geteuid() != 0) GTEST_SKIP() << "keeping another owner needs root";
    const std::string path = dir.Write("theirs.twk", "old");
    // chown takes plain numbers, so no account with these ids has to exist.
    ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_TRUE(WriteFileAtomically(path, "new"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Temporaries are named after their target; the next write of that target removes the
// ones no write holds any more, and leaves every other file alone.
TEST(AtomicFile, NextWriteRemovesStaleTemporariesOfItsTarget) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string tag(kTemporaryTag);
    // A temporary's name here is a dot, the target's name, the tag and six characters.
    // "toolongname" has eleven, so that file has to stay. Size plays no part: one stale file has
    // 5000 bytes, the other none.
    const std::string stale1 = dir.Write(".list.m3u" + tag + "a1B2c3", std::string(5000, 'x'));
    const std::string stale2 = dir.Write(".list.m3u" + tag + "zzzzzz", "");
    const std::string held = dir.Write(".list.m3u" + tag + "HELD00", "being written");
    const std::string otherTarget = dir.Write(".other.m3u" + tag + "a1B2c3", "x");
    const std::string notOurs = dir.Write(".list.m3u" + tag + "toolongname", "x");
    const std::string plain = dir.Write(".list.m3u.swp", "x");
    const int holder = open(held.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // flock locks belong to the open file description, so this one also conflicts with a separate
    // open of the file in the same process. That lets the test play the other writer.
    ASSERT_EQ(flock(holder, LOCK_EX), 0);  // a write in progress in another process

    ASSERT_TRUE(WriteFileAtomically(dir.Path() + "list.m3u", "new"));
    // Closing drops the lock, so it has to wait until the write is over.
    close(holder);
    EXPECT_FALSE(std::filesystem::exists(stale1));
    EXPECT_FALSE(std::filesystem::exists(stale2));
    for (const std::string& kept : {held, otherTarget, notOurs, plain})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    // The four kept files and the new list.m3u.
    EXPECT_EQ(EntriesIn(dir.Path()), 5u);
}

TEST(AtomicFile, FailuresLeaveTheOldFileAndNoTemporary) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // A folder in the target's place: the rename fails.
    const std::string folder = dir.Path() + "taken.pls";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    dir.Write("taken.pls/inside", "x");
    EXPECT_FALSE(WriteFileAtomically(folder, "new"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    // The disk fills up mid-write (a file-size limit stands in for a full disk).
    const std::string path = dir.Write("full.m3u", "old content");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ ends the process by default; while it is ignored, a write beyond the limit fails
    // with EFBIG instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The 100000 bytes written below exceed this, so the failure comes after part of the data may
    // already be in the file. Only the soft limit is lowered, which allows raising it again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteFileAtomically(path, std::string(100000, 'z'));
    // Restored before the checks, because the limit holds for every file this process writes, test
    // output included.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(TempDir::Read(path), "old content");
    // taken.pls and full.m3u.
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);

    // A missing parent folder is not created, and a path naming the folder itself is refused.
    EXPECT_FALSE(WriteFileAtomically(dir.Path() + "missing/x.twk", "x"));
    EXPECT_FALSE(WriteFileAtomically(dir.Path(), "x"));
}

TEST(AtomicFile, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.Write("list.twk", "old");
    // Only the folder loses write access, the file keeps its own. A write that fell back to
    // overwriting the file in place would therefore succeed and be caught here.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    // Write access is given back so that the folder's entries can be removed again.
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(TempDir::Read(path), "old");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(AtomicFile, ReadFileBytesTakesRegularFilesOnly) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // Filled beforehand to show that a failed read empties the output instead of leaving old bytes
    // in it.
    std::string out = "stale";
    EXPECT_FALSE(ReadFileBytes(dir.Path() + "missing", out, 100));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(ReadFileBytes(dir.Path(), out, 100));
    const std::string empty = dir.Write("empty", "");
    // An empty file is a success with the same empty output as a failure, so only the return value
    // tells them apart.
    EXPECT_TRUE(ReadFileBytes(empty, out, 100));
    EXPECT_EQ(out, "");
}

TEST(AtomicFile, ReadFileBytesRefusesFilesOverItsCap) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string full = dir.Write("full", std::string(100, 'a'));
    std::string out;
    // The cap is inclusive: 100 bytes pass with a cap of 100 and are refused with 99, which also
    // clears the bytes of the read before.
    EXPECT_TRUE(ReadFileBytes(full, out, 100));
    EXPECT_EQ(out.size(), 100u);
    EXPECT_FALSE(ReadFileBytes(full, out, 99));
    EXPECT_EQ(out, "");
    // 100 GB of holes: refused by its size, without reading or allocating it.
    const std::string sparse = dir.Write("sparse", "");
    // 100 << 30 is 107,374,182,400, too large for an int, hence the off_t. The cap below is 1 <<
    // 20 = 1,048,576 bytes.
    ASSERT_EQ(truncate(sparse.c_str(), off_t(100) << 30), 0);
    EXPECT_FALSE(ReadFileBytes(sparse, out, std::uint64_t(1) << 20));
}
