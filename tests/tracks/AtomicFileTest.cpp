#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "TempDir.h"

namespace {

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
    ASSERT_TRUE(WriteFileAtomically(path, std::string("a\0b", 3)));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, std::string("a\0b", 3));
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);  // no temporary file left

    // Mode of a new file: 0666 less the umask.
    const mode_t old = umask(027);
    ASSERT_TRUE(WriteFileAtomically(path, "x"));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, FollowsASymbolicLink) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string real = dir.Write("real.conf", "old");
    const std::string link = dir.Path() + "link.conf";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempDir::Read(real), "new");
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
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteFileAtomically(path, std::string(100000, 'z'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(TempDir::Read(path), "old content");
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);

    EXPECT_FALSE(WriteFileAtomically(dir.Path() + "missing/x.twk", "x"));
    EXPECT_FALSE(WriteFileAtomically(dir.Path(), "x"));
}

TEST(AtomicFile, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.Write("list.twk", "old");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(TempDir::Read(path), "old");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(AtomicFile, ReadFileBytesTakesRegularFilesOnly) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::string out = "stale";
    EXPECT_FALSE(ReadFileBytes(dir.Path() + "missing", out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(ReadFileBytes(dir.Path(), out));
    const std::string empty = dir.Write("empty", "");
    EXPECT_TRUE(ReadFileBytes(empty, out));
    EXPECT_EQ(out, "");
}
