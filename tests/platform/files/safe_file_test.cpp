/*
 * Checks the helpers that replace, copy, open and remove files by name, inside a ScratchFolder
 * whose Entries() shows no temporary names are left behind. writeFileAtomically must put the whole
 * new contents in place or leave the old file untouched, keep the old mode, and refuse links,
 * folders and FIFOs. PendingFile splits this into open, write, writeAt and commit, with a pending
 * file that can be read until commit. The read side (regularFileExists, openGivenFile, copyFile)
 * must never block on a FIFO or a device. AsOrdinaryUser and the file-size limit check refusals as
 * the shell or a full disk would give them.
 */
#include "platform/files/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <vector>

#include "scratch_folder.h"
#include "tests/file_size_limit.h"
#include "tests/platform/files/stuck_fifo.h"

namespace files_test {
namespace {

using SafeFile = ScratchFolder;

// Shows a string's bytes as the unsigned span the writers take, without copying them, so the
// string must outlive the span.
std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The old file is longer than "new", so a write in place without truncation would leave its tail
// behind. Entries() of 1 shows no temporary file remains.
TEST_F(SafeFile, AWriteReplacesTheFileWholeAndLeavesNothingElse) {
  const std::string path = Path("out.wav");
  Put(path, "old contents that are longer");
  ASSERT_TRUE(files::writeFileAtomically(path, Span("new")));
  EXPECT_EQ(Get(path), "new");
  EXPECT_EQ(Entries(), 1u);
  // The third argument sets the mode of a newly created file.
  ASSERT_TRUE(files::writeFileAtomically(Path("fresh"), Span("x"), 0600));
  struct stat st {};
  ASSERT_EQ(::stat(Path("fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SafeFile, AFailedWriteKeepsTheOldFile) {
  const std::string path = Path("keep");
  Put(path, "old");
  // The callback form lets a writer fail after a partial write. Returning false must throw away
  // the 7 bytes written and keep "old".
  EXPECT_FALSE(files::writeFileAtomically(path, [](int fd) {
    files::writeAll(fd, "partial", 7);
    return false;
  }));
  EXPECT_EQ(Get(path), "old");
  EXPECT_EQ(Entries(), 1u);
  // A missing folder, an over-long name of 300 characters and a path ending in a slash all fail
  // and add nothing to root_.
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
  // Neither writing nor copying may go through the symlink, replace the folder or open the FIFO.
  // Afterwards all four names are unchanged and victim still holds its text.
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
  // The FIFO has no writer, so any open that waited on it would hang. The one-second bound shows
  // that none of the refused names blocked, /dev/zero included.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(files::regularFileExists(Path("plain")));
  // missing is in the list so that a source that does not exist also fails copyFile without
  // creating copy.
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
  // Both the file and a link to it open and give the three bytes of "abc". Asking for 4 shows
  // there is nothing more.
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
  // Each refusal must set a specific errno: EISDIR for a folder, ENODEV for character devices,
  // ENOENT for a missing name, and EINVAL for an empty name or one with an embedded NUL. A
  // C-string open would otherwise cut that name short at "a".
  for (const Case& c : {Case{Path("dir"), EISDIR}, Case{"/dev/zero", ENODEV}, Case{"/dev/urandom", ENODEV},
                        Case{Path("missing"), ENOENT}, Case{"", EINVAL}, Case{std::string("a\0b", 3), EINVAL}}) {
    // errno is cleared first so a value left over from an earlier call cannot pass the check.
    errno = 0;
    EXPECT_EQ(files::openGivenFile(c.path), -1) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
    EXPECT_FALSE(files::givenFileExists(c.path)) << c.path;
  }
  int fd = 0;
  // If the open blocks, SecondsWithFifo opens the FIFO from its watchdog after 1.5 seconds. A
  // blocking open therefore returns late and fails this one-second bound instead of hanging the
  // test.
  EXPECT_LT(testing_files::SecondsWithFifo(Path("fifo"), [&] { fd = files::openGivenFile(Path("fifo")); }), 1.0);
  EXPECT_EQ(fd, -1);
}

TEST_F(SafeFile, CopyReplacesTheTargetWithEveryByte) {
  std::string big(200000, '\0');
  // i*7 runs through all 256 byte values, including zeros, because 7 is odd. A copy that stopped
  // at a NUL or after one buffer would show up as a mismatch.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Put(Path("from"), big);
  Put(Path("to"), "old");
  ASSERT_TRUE(files::copyFile(Path("from"), Path("to")));
  EXPECT_EQ(Get(Path("to")), big);
  // Copying a file onto itself must succeed and leave it whole, so the target cannot be cut short
  // before the source is read.
  ASSERT_TRUE(files::copyFile(Path("from"), Path("from")));  // onto itself
  EXPECT_EQ(Get(Path("from")), big);
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(SafeFile, RemovingALinkRemovesOnlyTheLink) {
  Put(Path("victim"), "precious");
  fs::create_symlink(Path("victim"), Path("link"));
  // removeFile unlinks only the link. A second call on the name that is now gone reports false.
  EXPECT_TRUE(files::removeFile(Path("link")));
  EXPECT_FALSE(files::removeFile(Path("link")));
  EXPECT_EQ(Get(Path("victim")), "precious");
}

// Runs check in a child process as an ordinary user (when the test runs as root, as the
// "nobody" account, which may not write what root owns); the child's exit code.
template <class Check>
int AsOrdinaryUser(Check check) {
  // The child runs in its own process, so dropping to uid and gid 65534 leaves the test process
  // alone. Exit 99 means the switch failed and 98 means the child did not exit normally.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is changed before the user, because a process that has already given up root can
    // no longer change its group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(SafeFile, AReplacedFileKeepsItsModeAndHardLinksKeepTheOldContents) {
  const mode_t oldMask = ::umask(022);
  // Each mode is set on the old file before it is replaced. The new file must carry the same bits,
  // checked against 07777 so that set-id and sticky bits count too.
  for (const mode_t mode : {0600, 0640, 0755}) {
    // Names are built from the decimal mode: 0600 gives mode384, which is used below as a copy
    // source holding "new".
    const std::string path = Path("mode" + std::to_string(mode));
    Put(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(files::writeFileAtomically(path, Span("new")));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
  }
  ::umask(oldMask);
  // The name gets a new file; a second name of the old one still shows what it held.
  Put(Path("linked"), "old");
  // The hard link gives the old file a second name. copyFile must put a new file under linked
  // rather than write into the shared one, so other-name keeps "old".
  ASSERT_EQ(::link(Path("linked").c_str(), Path("other-name").c_str()), 0);
  ASSERT_TRUE(files::copyFile(Path("mode384"), Path("linked")));
  EXPECT_EQ(Get(Path("linked")), "new");
  EXPECT_EQ(Get(Path("other-name")), "old");
}

// Run as an ordinary user, a 0444 file and a 0555 folder must be refused by every entry point.
// Each entry point has its own exit code to show which one let a write through.
TEST_F(SafeFile, WhatTheUserMayNotWriteIsRefusedAsTheShellWouldRefuseIt) {
  Put(Path("readonly"), "keep");
  ASSERT_EQ(::chmod(Path("readonly").c_str(), 0444), 0);
  fs::create_directory(Path("locked"));
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0555), 0);
  // mkdtemp makes the root 0700, so without this the unprivileged child could not reach the files
  // at all.
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);  // the ordinary user may look in, not write
  const int code = AsOrdinaryUser([&] {
    if (files::writeFileAtomically(Path("readonly"), Span("new"))) return 1;
    if (files::replaceableTarget(Path("readonly"))) return 2;
    if (files::replaceableTarget(Path("locked/new.wav"))) return 3;
    files::PendingFile file;
    if (file.open(Path("readonly"))) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Get(Path("readonly")), "keep");
  // The two entries are readonly and locked, so the refused calls created nothing.
  EXPECT_EQ(Entries(), 2u);
  if (::geteuid() == 0) {  // root writes it, as its shell would, and the mode stays
    EXPECT_TRUE(files::writeFileAtomically(Path("readonly"), Span("new")));
    struct stat st {};
    ASSERT_EQ(::stat(Path("readonly").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
  }
}

TEST_F(SafeFile, APendingFileShowsWhatWasWrittenAndReplacesTheTargetOnlyOnCommit) {
  const std::string path = Path("keys.txt");
  Put(path, "old");
  {
    files::PendingFile file;
    // pendingPath names the file being written, which already holds what write stored. The target
    // keeps "old" until commit.
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.write("frame 1\n", 8));
    EXPECT_EQ(Get(file.pendingPath()), "frame 1\n");  // a crash now keeps this much
    EXPECT_EQ(Get(path), "old");
  }  // dropped uncommitted: the old file stays, the new one goes
  // Destroying an uncommitted PendingFile removes its pending file, leaving only keys.txt.
  EXPECT_EQ(Get(path), "old");
  EXPECT_EQ(Entries(), 1u);

  files::PendingFile file;
  ASSERT_TRUE(file.open(path));
  ASSERT_TRUE(file.write("RIFF....data", 12));
  // writeAt(4, ...) overwrites bytes 4 to 7 of the 12 already written, turning RIFF....data into
  // RIFF1234data rather than appending.
  ASSERT_TRUE(file.writeAt(4, "1234", 4));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(Get(path), "RIFF1234data");
  // After commit the file is closed, so further writes and a second commit fail.
  EXPECT_FALSE(file.write("x", 1));
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(Entries(), 1u);
}

// A file-size limit fails the write as a full disk would: the old file stays and no part of
// the new one is left, whichever way the file was being written.
TEST_F(SafeFile, AWriteFailingAtTheFileSizeLimitLeavesNothingBehind) {
  const std::string path = Path("out");
  Put(path, "old");
  const std::string big(100000, 'b');
  // Holding the 4096-byte limit in an optional lets it be lifted at a chosen point, before the
  // expectations run.
  std::optional<test::FileSizeLimit> limit(std::in_place, 4096);
  const bool whole = files::writeFileAtomically(path, Span(big));
  files::PendingFile file;
  const bool opened = file.open(path);
  // 1000 bytes fit under the limit but the next 100000 cannot. pieces must be false, and the
  // failure must also close the PendingFile and drop its pending file.
  const bool pieces = file.write(big.data(), 1000) && file.write(big.data(), big.size());
  const bool stillOpen = file.isOpen();
  limit.reset();
  EXPECT_FALSE(whole);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(pieces);
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(Get(path), "old");
  EXPECT_EQ(Entries(), 1u);
}

}  // namespace
}  // namespace files_test
