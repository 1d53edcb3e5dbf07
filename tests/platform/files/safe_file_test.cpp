#include "platform/files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "scratch_folder.h"
#include "tests/platform/files/stuck_fifo.h"

namespace files_test {
namespace {

using SafeFile = ScratchFolder;

std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST_F(SafeFile, AWriteReplacesTheFileWholeAndLeavesNothingElse) {
  const std::string path = Path("out.wav");
  Put(path, "old contents that are longer");
  ASSERT_TRUE(files::writeFileAtomically(path, Span("new")));
  EXPECT_EQ(Get(path), "new");
  EXPECT_EQ(Entries(), 1u);
  ASSERT_TRUE(files::writeFileAtomically(Path("fresh"), Span("x"), 0600));
  struct stat st {};
  ASSERT_EQ(::stat(Path("fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SafeFile, AFailedWriteKeepsTheOldFile) {
  const std::string path = Path("keep");
  Put(path, "old");
  EXPECT_FALSE(files::writeFileAtomically(path, [](int fd) {
    files::writeAll(fd, "partial", 7);
    return false;
  }));
  EXPECT_EQ(Get(path), "old");
  EXPECT_EQ(Entries(), 1u);
  EXPECT_FALSE(files::writeFileAtomically(Path("no/such/folder/x"), Span("x")));
  EXPECT_FALSE(files::writeFileAtomically(Path(std::string(300, 'n')), Span("x")));
  EXPECT_FALSE(files::writeFileAtomically(root_ + "/", Span("x")));
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeFile, TargetsThatAreNotRegularFilesAreLeftAlone) {
  Put(Path("victim"), "precious");
  fs::create_symlink(Path("victim"), Path("link"));
  fs::create_directory(Path("dir"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const char* name : {"link", "dir", "fifo"}) {
    EXPECT_FALSE(files::writeFileAtomically(Path(name), Span("evil"))) << name;
    EXPECT_FALSE(files::copyFile(Path("victim"), Path(name))) << name;
  }
  EXPECT_EQ(Get(Path("victim")), "precious");
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_EQ(Entries(), 4u);
}

TEST_F(SafeFile, ReadsOpenRegularFilesOnlyAndNeverWait) {
  Put(Path("plain"), "abc");
  fs::create_symlink(Path("plain"), Path("link"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);  // no writer will ever come
  fs::create_directory(Path("dir"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(files::regularFileExists(Path("plain")));
  for (const char* name : {"link", "fifo", "dir", "missing"}) {
    EXPECT_FALSE(files::regularFileExists(Path(name))) << name;
    EXPECT_FALSE(files::copyFile(Path(name), Path("copy"))) << name;
  }
  EXPECT_FALSE(files::regularFileExists("/dev/zero"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(fs::exists(Path("copy")));
}

// A name given to a loader may be a link to the real file; anything else that is no regular
// file is refused at once.
TEST_F(SafeFile, GivenNamesFollowLinksButOpenRegularFilesOnly) {
  Put(Path("plain"), "abc");
  fs::create_symlink(Path("plain"), Path("link"));
  fs::create_directory(Path("dir"));
  for (const char* name : {"plain", "link"}) {
    const int fd = files::openGivenFile(Path(name));
    ASSERT_GE(fd, 0) << name;
    char buf[4] = {};
    EXPECT_EQ(::read(fd, buf, sizeof buf), 3) << name;
    ::close(fd);
  }
  struct Case {
    std::string path;
    int error;
  };
  for (const Case& c : {Case{Path("dir"), EISDIR}, Case{"/dev/zero", ENODEV}, Case{"/dev/urandom", ENODEV},
                        Case{Path("missing"), ENOENT}, Case{"", EINVAL}, Case{std::string("a\0b", 3), EINVAL}}) {
    errno = 0;
    EXPECT_EQ(files::openGivenFile(c.path), -1) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
    EXPECT_FALSE(files::givenFileExists(c.path)) << c.path;
  }
  int fd = 0;
  EXPECT_LT(testing_files::SecondsWithFifo(Path("fifo"), [&] { fd = files::openGivenFile(Path("fifo")); }), 1.0);
  EXPECT_EQ(fd, -1);
}

TEST_F(SafeFile, CopyReplacesTheTargetWithEveryByte) {
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Put(Path("from"), big);
  Put(Path("to"), "old");
  ASSERT_TRUE(files::copyFile(Path("from"), Path("to")));
  EXPECT_EQ(Get(Path("to")), big);
  ASSERT_TRUE(files::copyFile(Path("from"), Path("from")));  // onto itself
  EXPECT_EQ(Get(Path("from")), big);
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(SafeFile, RemovingALinkRemovesOnlyTheLink) {
  Put(Path("victim"), "precious");
  fs::create_symlink(Path("victim"), Path("link"));
  EXPECT_TRUE(files::removeFile(Path("link")));
  EXPECT_FALSE(files::removeFile(Path("link")));
  EXPECT_EQ(Get(Path("victim")), "precious");
}

}  // namespace
}  // namespace files_test
