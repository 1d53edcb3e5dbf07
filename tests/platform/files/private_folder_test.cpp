/*
 * Checks the private-folder helpers inside a fresh ScratchFolder, whose root_ and Path name every
 * file a test touches. makePrivateFolder must create or accept only a real directory owned by the
 * effective user that nobody else may write, and must say why it refuses anything else.
 * ProgramFolder::make gives each live object its own folder under a parent, and that folder goes
 * away with the object. removeAbandonedFolders later clears prefixed folders that nobody holds.
 * FolderOfADeadProgram forks a child that makes such a folder and ends through _exit, so the
 * cleanup has a real leftover to find.
 */
#include "platform/files/private_folder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_folder.h"

namespace files_test {
namespace {

using files::FolderCheck;
using PrivateFolder = ScratchFolder;

// A missing folder is created as a directory with mode 0700 that belongs to the effective user. A
// second call on the same folder must also give Ok rather than fail because the folder now exists.
TEST_F(PrivateFolder, ANewFolderIsMadeForThisUserAlone) {
  const std::string folder = Path("kvldata");
  ASSERT_EQ(files::makePrivateFolder(folder), FolderCheck::Ok);
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Only the permission bits are compared: 0700 is read, write and search for the owner and
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(files::makePrivateFolder(folder), FolderCheck::Ok);  // found again as it is
}

TEST_F(PrivateFolder, WhatAnotherUserCouldHavePlantedIsRefused) {
  const std::string target = Path("victim");
  fs::create_directory(target);
  ::chmod(target.c_str(), 0700);
  // The link points at a folder that would pass on its own (mode 0700, owned by us), so NotAFolder
  // for it shows the link itself is refused, not followed.
  fs::create_directory_symlink(target, Path("link"));
  Put(Path("file"), "x");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("shared"));
  ::chmod(Path("shared").c_str(), 0777);
  fs::create_directory(Path("group"));
  ::chmod(Path("group").c_str(), 0770);
  fs::create_directory(Path("readable"));
  ::chmod(Path("readable").c_str(), 0755);  // others may look, not change

  // Each row is a name and its expected verdict. missing/kvldata has no parent folder, so creation
  // itself fails and the result is Failed, not NotAFolder. readable being Ok shows that only write
  // access for group or others counts.
  const struct {
    const char* name;
    FolderCheck expected;
  } cases[] = {
      {"link", FolderCheck::NotAFolder},          {"file", FolderCheck::NotAFolder},
      {"fifo", FolderCheck::NotAFolder},          {"shared", FolderCheck::WritableByOthers},
      {"group", FolderCheck::WritableByOthers},   {"readable", FolderCheck::Ok},
      {"missing/kvldata", FolderCheck::Failed},
  };
  for (const auto& c : cases) EXPECT_EQ(files::makePrivateFolder(Path(c.name)), c.expected) << c.name;
  // An empty path and a single 5000-character name must both give Failed rather than create
  // anything.
  EXPECT_EQ(files::makePrivateFolder(""), FolderCheck::Failed);
  EXPECT_EQ(files::makePrivateFolder(std::string(5000, 'a')), FolderCheck::Failed);
}

TEST_F(PrivateFolder, AFolderOwnedByAnotherUserIsRefused) {
  const std::string folder = Path("kvldata");
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  // Giving the folder to uid and gid 4242 needs root, so ordinary runs skip here. As root the
  // folder has the right type and mode but a foreign owner, which must be reported as
  // ForeignOwner.
  if (::chown(folder.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "needs root to give a folder away";
  EXPECT_EQ(files::makePrivateFolder(folder), FolderCheck::ForeignOwner);
}

TEST_F(PrivateFolder, SameFolderComparesTheFoldersNotTheSpelling) {
  fs::create_directory(Path("a"));
  fs::create_directory_symlink(Path("a"), Path("b"));
  // sameFolder compares what the paths lead to. A symlink with a trailing slash, doubled slashes
  // and a trailing dot all name folder a.
  EXPECT_TRUE(files::sameFolder(Path("a"), Path("b/")));
  EXPECT_TRUE(files::sameFolder(root_ + "//a/.", Path("a")));
  EXPECT_FALSE(files::sameFolder(Path("a"), root_));
  // Two identical spellings of a path that does not exist are not the same folder, so the
  // comparison is not a plain string match.
  EXPECT_FALSE(files::sameFolder(Path("missing"), Path("missing")));
}

// A program that ended without cleaning up: its folder, with a file in it, outlives it.
std::string FolderOfADeadProgram(const std::string& parent) {
  // The child sends the folder's path back over the pipe because its memory is gone once it exits.
  // On any failure the function returns an empty string, which callers check with ASSERT.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    std::unique_ptr<files::ProgramFolder> folder = files::ProgramFolder::make(parent, "run-");
    std::string path = folder ? folder->path() : std::string();
    // A file inside shows that removal must take the contents too, not only an empty folder.
    if (folder) std::ofstream(path + "/tempfile1.wav") << "left behind";
    (void)!::write(pipeFds[1], path.data(), path.size());
    ::_exit(0);  // no destructors: as a crash ends it
  }
  ::close(pipeFds[1]);
  // The parent has already closed its write end, so if the child writes nothing, read sees end of
  // file and returns 0 instead of blocking. The path is expected to arrive whole in this one read
  // of at most 4096 bytes.
  char buf[4096];
  const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
  ::close(pipeFds[0]);
  ::waitpid(child, nullptr, 0);
  // An n of 0 or -1 gives the empty string that marks failure.
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

TEST_F(PrivateFolder, AProgramFolderIsFreshPrivateAndGoesWithItsOwner) {
  std::unique_ptr<files::ProgramFolder> a = files::ProgramFolder::make(root_, "run-");
  std::unique_ptr<files::ProgramFolder> b = files::ProgramFolder::make(root_, "run-");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->path(), b->path());
  // rfind with a start of 0 can only match at position 0, so it returns 0 exactly when the path
  // begins with root_ + "/run-".
  EXPECT_EQ(a->path().rfind(root_ + "/run-", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::lstat(a->path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(a->intact());
  Put(a->path() + "/tempfile3.wav", "x");
  const std::string path = a->path();
  // Resetting the unique_ptr destroys the ProgramFolder, which must remove its folder together
  // with the tempfile3.wav inside it.
  a.reset();
  EXPECT_FALSE(fs::exists(path));

  // A forked child neither uses nor removes its parent's folder.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(b->intact() ? 1 : 0);  // exit() would run b's destructor: not here
  // The child exits with 1 if it sees b as intact, so status 0 means a forked copy does not take
  // the parent's folder as its own. The folder must still exist for the parent afterwards.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(b->intact());
  fs::remove_all(b->path());
  // After the folder is removed from outside, intact() turns false, so it reflects the disk and
  // not only the object.
  EXPECT_FALSE(b->intact());
  // make returns null when the parent is missing or when the prefix contains a slash.
  EXPECT_FALSE(files::ProgramFolder::make(Path("missing"), "run-"));
  EXPECT_FALSE(files::ProgramFolder::make(root_, "a/b-"));
}

// Sets up one dead program's leftover, one live ProgramFolder, an unrelated folder, a bare run-
// folder and a run- symlink.
TEST_F(PrivateFolder, OnlyFoldersOfEndedProgramsAreRemoved) {
  const std::string dead = FolderOfADeadProgram(root_);
  ASSERT_FALSE(dead.empty());
  ASSERT_TRUE(fs::exists(dead + "/tempfile1.wav"));
  std::unique_ptr<files::ProgramFolder> living = files::ProgramFolder::make(root_, "run-");
  ASSERT_TRUE(living);
  Put(living->path() + "/tempfile1.wav", "mine");
  fs::create_directory(Path("other"));        // not one of ours by name
  fs::create_directory(Path("run-plain"));    // ours by name, but nobody holds it: ended
  // run-link matches the prefix but is a symlink. It must stay, and the folder it points to must
  // not be emptied.
  fs::create_directory_symlink(Path("other"), Path("run-link"));

  // The count of 2 is dead plus run-plain. living, other and run-link are spared.
  EXPECT_EQ(files::removeAbandonedFolders(root_, "run-"), 2);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(Path("run-plain")));
  EXPECT_EQ(Get(living->path() + "/tempfile1.wav"), "mine");
  EXPECT_TRUE(fs::is_directory(Path("other")));
  EXPECT_TRUE(fs::is_symlink(Path("run-link")));
  EXPECT_EQ(files::removeAbandonedFolders(Path("missing"), "run-"), 0);

  const std::string foreign = FolderOfADeadProgram(root_);
  if (::chown(foreign.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "needs root to give a folder away";
  // A leftover given to another uid stays even though nobody holds it, so only the caller's own
  // folders are removed.
  EXPECT_EQ(files::removeAbandonedFolders(root_, "run-"), 0);
  EXPECT_TRUE(fs::exists(foreign + "/tempfile1.wav"));
}

}  // namespace
}  // namespace files_test
