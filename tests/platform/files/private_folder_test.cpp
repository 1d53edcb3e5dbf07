#include "platform/files/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "scratch_folder.h"

namespace files_test {
namespace {

using files::FolderCheck;
using PrivateFolder = ScratchFolder;

TEST_F(PrivateFolder, ANewFolderIsMadeForThisUserAlone) {
  const std::string folder = Path("kvldata");
  ASSERT_EQ(files::makePrivateFolder(folder), FolderCheck::Ok);
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(files::makePrivateFolder(folder), FolderCheck::Ok);  // found again as it is
}

TEST_F(PrivateFolder, WhatAnotherUserCouldHavePlantedIsRefused) {
  const std::string target = Path("victim");
  fs::create_directory(target);
  ::chmod(target.c_str(), 0700);
  fs::create_directory_symlink(target, Path("link"));
  Put(Path("file"), "x");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("shared"));
  ::chmod(Path("shared").c_str(), 0777);
  fs::create_directory(Path("group"));
  ::chmod(Path("group").c_str(), 0770);
  fs::create_directory(Path("readable"));
  ::chmod(Path("readable").c_str(), 0755);  // others may look, not change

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
  EXPECT_EQ(files::makePrivateFolder(""), FolderCheck::Failed);
  EXPECT_EQ(files::makePrivateFolder(std::string(5000, 'a')), FolderCheck::Failed);
}

TEST_F(PrivateFolder, AFolderOwnedByAnotherUserIsRefused) {
  const std::string folder = Path("kvldata");
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  if (::chown(folder.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "needs root to give a folder away";
  EXPECT_EQ(files::makePrivateFolder(folder), FolderCheck::ForeignOwner);
}

TEST_F(PrivateFolder, SameFolderComparesTheFoldersNotTheSpelling) {
  fs::create_directory(Path("a"));
  fs::create_directory_symlink(Path("a"), Path("b"));
  EXPECT_TRUE(files::sameFolder(Path("a"), Path("b/")));
  EXPECT_TRUE(files::sameFolder(root_ + "//a/.", Path("a")));
  EXPECT_FALSE(files::sameFolder(Path("a"), root_));
  EXPECT_FALSE(files::sameFolder(Path("missing"), Path("missing")));
}

}  // namespace
}  // namespace files_test
