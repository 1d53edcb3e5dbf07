// Numbered files and the disk commands in a running headless engine, each test in a folder of
// its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/headless_engine.h"
#include "engine/tread.h"
#include "tests/engine/headless_engine_test.h"
#include "tests/private_folder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode hands back carriage returns and zero bytes unchanged, so the byte-exact comparisons
// below see exactly what the engine wrote.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is closed at the end of this statement, so the file is complete on disk
// before the next line opens it.
void Plant(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets a fresh folder of its own from folder_; error codes are read through *code_ and
// through CodeOf, which returns the code raised by the call it runs.
class Files : public test::HeadlessEngineTest {
 protected:
  // Joining with the path separator lets names such as "save/high.dat" reach into subfolders of
  // the test folder.
  std::string At(const std::string& name) { return folder_ / name; }

  test::PrivateFolder folder_{"ta_files"};
};

TEST_F(Files, TypedValuesComeBackAsWritten) {
  const std::string path = At("score.dat");
  // The expected 26 bytes trace as: byte 0xFF (low 8 bits of 0x1FF), word 45 23 (low 16 bits,
  // little-endian), FE FF FF FF for -2, 00 00 50 40 for 3.25f, "Ada 1200\n", "zero\0", and a lone
  // "\n" for the null string.
  OpenToWrite(1, path.c_str());
  WriteByte(1, 0x1FF);  // low 8 bits
  WriteWord(1, 0x12345);
  WriteDword(1, -2);
  WriteFloat(1, 3.25f);
  WriteString(1, "Ada 1200");
  WriteZeroString(1, "zero");
  WriteString(1, nullptr);
  ASSERT_EQ(*code_, 0);
  // Written data only lands under the name at CloseFile, which is why the later failed-close test
  // finds nothing left behind.
  EXPECT_EQ(FileExist(path.c_str()), 0);  // nothing in place until it is closed
  CloseFile(1);
  ASSERT_EQ(*code_, 0);
  EXPECT_EQ(Contents(path), std::string("\xFF\x45\x23\xFE\xFF\xFF\xFF\x00\x00\x50\x40"
                                        "Ada 1200\nzero\0\n", 26));
  EXPECT_EQ(FileSize(path.c_str()), 26);

  OpenToRead(2, path.c_str());
  EXPECT_EQ(ReadByte(2), 0xFF);
  // Only the low 16 bits were stored, so 0x12345 comes back as 0x2345.
  EXPECT_EQ(ReadWord(2), 0x2345);
  EXPECT_EQ(ReadDword(2), -2);
  EXPECT_EQ(ReadFloat(2), 3.25f);
  EXPECT_STREQ(ReadString(2), "Ada 1200");
  EXPECT_STREQ(ReadZeroString(2), "zero");
  // Not yet at the end: the line feed from the null WriteString is still unread, and reading it
  // yields an empty string.
  EXPECT_EQ(FileEnd(2), 0);
  EXPECT_STREQ(ReadString(2), "");
  EXPECT_EQ(FileEnd(2), 1);
  EXPECT_EQ(*code_, 0);
  // Reading past the end raises 8009 and returns 0.
  EXPECT_EQ(CodeOf([] { EXPECT_EQ(ReadDword(2), 0); }), 8009);
  CloseFile(2);
  EXPECT_EQ(FileOpen(2), 0);
}

TEST_F(Files, LinesEndAtLineFeedsWithCarriageReturnsDropped) {
  const std::string path = At("lines.txt");
  Plant(path, std::string("one\r\n\ntwo\0x\nlast", 17));
  OpenToRead(1, path.c_str());
  EXPECT_STREQ(ReadString(1), "one");
  EXPECT_STREQ(ReadString(1), "");
  EXPECT_STREQ(ReadString(1), "twox");  // a zero byte cannot be part of returned text
  EXPECT_STREQ(ReadString(1), "last");  // no end of line at the end of the file
  EXPECT_EQ(FileEnd(1), 1);
  EXPECT_EQ(CodeOf([] { EXPECT_STREQ(ReadString(1), ""); }), 8009);
  // A value cut short by the end reads as 0 and leaves the file at its end.
  Plant(At("short"), "ab\x01");
  OpenToRead(2, At("short").c_str());
  // 'a' then 'b' read little-endian give 0x6261; the single 0x01 left over is too short for
  // another word.
  EXPECT_EQ(ReadWord(2), 0x6261);
  EXPECT_EQ(CodeOf([] { EXPECT_EQ(ReadWord(2), 0); }), 8009);
  EXPECT_EQ(FileEnd(2), 1);
}

// The expected codes fix the order: number range (8002) before open state (8004, 8003), before the
// name (8010), before the file's mode (8007, 8008); a null or empty name never gets checked when
// an earlier test fails.
TEST_F(Files, ChecksComeInTheirOrder) {
  const std::string path = At("f");
  Plant(path, "x");
  OpenToRead(1, path.c_str());
  OpenToWrite(2, At("w").c_str());
  ASSERT_EQ(*code_, 0);
  const char* name = path.c_str();
  struct Case {
    const char* what;
    std::function<void()> call;
    int code;
  } cases[] = {
      {"number 0", [] { ReadByte(0); }, 8002},
      {"number 33", [] { WriteByte(33, 1); }, 8002},
      {"number INT_MIN", [name] { OpenToRead(INT_MIN, name); }, 8002},
      {"query out of range", [] { FileOpen(-1); }, 8002},
      {"range before the name", [] { OpenToWrite(40, nullptr); }, 8002},
      {"not open", [] { ReadByte(3); }, 8004},
      {"close not open", [] { CloseFile(3); }, 8004},
      {"already open", [name] { OpenToRead(1, name); }, 8003},
      {"open before the name", [] { OpenToWrite(2, ""); }, 8003},
      {"null name", [] { OpenToRead(3, nullptr); }, 8010},
      {"empty name", [] { OpenToWrite(3, ""); }, 8010},
      {"reading a written file", [] { ReadString(2); }, 8007},
      {"end of a written file", [] { FileEnd(2); }, 8007},
      {"writing a read file", [] { WriteString(1, "x"); }, 8008},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
  // None of the refused calls changed the open files.
  *code_ = 0;
  // File 1 still gives its first byte, so no refused call moved its position.
  EXPECT_EQ(ReadByte(1), 'x');
  CloseFile(2);
  EXPECT_EQ(*code_, 0);
  // Empty after closing shows that no refused write reached file 2.
  EXPECT_EQ(Contents(At("w")), "");
}

TEST_F(Files, SpecialFilesAreRefusedAndLeftAlone) {
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  fs::create_directory(At("dir"));
  Plant(At("target"), "kept");
  fs::create_symlink(At("target"), At("link"));
  // Reading refuses a fifo, a folder, a device file and a missing name alike, with 8005.
  for (const std::string& name : {At("fifo"), At("dir"), std::string("/dev/zero"), At("missing")})
    EXPECT_EQ(CodeOf([&] { OpenToRead(1, name.c_str()); }), 8005) << name;
  // Writing also refuses a link and a path through folders that do not exist, with 8006.
  for (const std::string& name : {At("fifo"), At("dir"), At("link"), At("no/such/folder/file")})
    EXPECT_EQ(CodeOf([&] { OpenToWrite(1, name.c_str()); }), 8006) << name;
  EXPECT_EQ(FileOpen(1), 0);
  // DeleteFile removes only regular files; a link is refused rather than followed, so "target"
  // keeps its contents.
  for (const std::string& name : {At("fifo"), At("dir"), At("link"), At("missing")})
    EXPECT_EQ(CodeOf([&] { DeleteFile(name.c_str()); }), 8012) << name;
  EXPECT_EQ(Contents(At("target")), "kept");
  EXPECT_TRUE(fs::is_fifo(At("fifo")));
  // FileSize gives -1 for anything that is not a regular file.
  EXPECT_EQ(FileSize(At("fifo").c_str()), -1);
  EXPECT_EQ(FileSize(At("dir").c_str()), -1);
  EXPECT_EQ(FileExist(At("dir").c_str()), 0);
  EXPECT_EQ(FileExist(nullptr), 0);
  EXPECT_EQ(FolderExist(nullptr), 0);
  // A link to a regular file is read like the file, as the loaders read it.
  OpenToRead(2, At("link").c_str());
  EXPECT_STREQ(ReadString(2), "kept");
}

// The folder goes away while the file is open: closing reports it and leaves nothing behind;
// a replaced file keeps its old contents when the write fails.
TEST_F(Files, AFailedWriteLeavesNoPartOfTheFile) {
  fs::create_directory(At("save"));
  const std::string inside = At("save/high.dat");
  OpenToWrite(1, inside.c_str());
  WriteString(1, "lost");
  // Removing the folder succeeds only if it is empty, which confirms that nothing written had
  // reached it yet.
  fs::remove(At("save"));
  EXPECT_EQ(CodeOf([] { CloseFile(1); }), 8006);
  // The failed close still frees number 1.
  EXPECT_EQ(FileOpen(1), 0);
  EXPECT_FALSE(fs::exists(At("save")));

  Plant(At("old"), "old contents");
  OpenToWrite(2, At("old").c_str());
  WriteString(2, "new");
  fs::remove(At("old"));
  fs::create_directory(At("old"));  // something that is not a file took the name
  EXPECT_EQ(CodeOf([] { CloseFile(2); }), 8006);
  EXPECT_TRUE(fs::is_directory(At("old")));
  // Only the folder named "old" remains, so the failed write left no extra file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator{}), 1);
}

TEST_F(Files, FoldersAreMadeListedAndDeleted) {
  const std::string top = At("top");
  MakeFolder(top.c_str());
  EXPECT_EQ(FolderExist(top.c_str()), 1);
  EXPECT_EQ(CodeOf([&] { MakeFolder(top.c_str()); }), 8015);
  // Parents are not created: a missing "a" makes "a/b" fail like an existing folder does.
  EXPECT_EQ(CodeOf([&] { MakeFolder(At("a/b").c_str()); }), 8015);
  MakeFolder((top + "/sub").c_str());
  Plant(top + "/b.txt", "b");
  Plant(top + "/a.txt", "a");
  // Entries come back numbered from 1 in name order: a.txt, b.txt, sub.
  ASSERT_EQ(ListFolder(top.c_str()), 3);
  EXPECT_STREQ(FolderEntryName(1), "a.txt");
  EXPECT_STREQ(FolderEntryName(3), "sub");
  EXPECT_EQ(FolderEntryIsFolder(1), 0);
  EXPECT_EQ(FolderEntryIsFolder(3), 1);
  // Numbers 0, past the count, negative and INT_MAX all raise 8018 and give "" or -1.
  for (int bad : {0, 4, -1, INT_MAX}) {
    EXPECT_EQ(CodeOf([&] { EXPECT_STREQ(FolderEntryName(bad), ""); }), 8018) << bad;
    EXPECT_EQ(CodeOf([&] { EXPECT_EQ(FolderEntryIsFolder(bad), -1); }), 8018) << bad;
  }
  EXPECT_EQ(CodeOf([&] { DeleteFolder(top.c_str()); }), 8016);  // not empty
  EXPECT_EQ(CodeOf([&] { EXPECT_EQ(ListFolder(At("gone").c_str()), -1); }), 8017);
  EXPECT_EQ(CodeOf([&] { EXPECT_EQ(ListFolder(At("top/a.txt").c_str()), -1); }), 8017);
  // A failed listing clears the previous one, so even entry 1 is now refused.
  EXPECT_EQ(CodeOf([] { FolderEntryName(1); }), 8018);  // a failed listing leaves none
  EXPECT_EQ(CodeOf([] { ListFolder(nullptr); }), 8010);

  *code_ = 0;
  DeleteFile((top + "/a.txt").c_str());
  DeleteFile((top + "/b.txt").c_str());
  DeleteFolder((top + "/sub").c_str());
  DeleteFolder(top.c_str());
  EXPECT_EQ(*code_, 0);
  EXPECT_EQ(FolderExist(top.c_str()), 0);
}

TEST_F(Files, CopyAndRenameNeverClobberWhatTheyShouldNot) {
  Plant(At("a"), "alpha");
  Plant(At("b"), "beta");
  CopyFile(At("a").c_str(), At("c").c_str());
  EXPECT_EQ(Contents(At("c")), "alpha");
  // An existing regular file at the destination is replaced whole.
  CopyFile(At("b").c_str(), At("c").c_str());  // a regular file is replaced whole
  EXPECT_EQ(Contents(At("c")), "beta");
  EXPECT_EQ(*code_, 0);
  EXPECT_EQ(CodeOf([&] { CopyFile(At("missing").c_str(), At("d").c_str()); }), 8011);
  fs::create_directory(At("dir"));
  // A folder as the destination is refused with 8013 instead of being replaced.
  EXPECT_EQ(CodeOf([&] { CopyFile(At("a").c_str(), At("dir").c_str()); }), 8013);
  EXPECT_EQ(CodeOf([&] { CopyFile(At("a").c_str(), nullptr); }), 8010);

  *code_ = 0;
  RenameFile(At("a").c_str(), At("renamed").c_str());
  EXPECT_EQ(*code_, 0);
  EXPECT_EQ(Contents(At("renamed")), "alpha");
  EXPECT_EQ(FileExist(At("a").c_str()), 0);
  // Rename never overwrites: an existing destination raises 8014 and "b" keeps "beta".
  EXPECT_EQ(CodeOf([&] { RenameFile(At("renamed").c_str(), At("b").c_str()); }), 8014);
  EXPECT_EQ(Contents(At("b")), "beta");
  EXPECT_EQ(CodeOf([&] { RenameFile(At("dir").c_str(), At("dir2").c_str()); }), 8014);
  // "a" was renamed away above, so it is now a missing source, with 8011.
  EXPECT_EQ(CodeOf([&] { RenameFile(At("a").c_str(), At("x").c_str()); }), 8011);
  EXPECT_EQ(CodeOf([&] { RenameFile("", At("x").c_str()); }), 8010);
}

}  // namespace
