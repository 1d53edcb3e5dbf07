// The files library: numbered open files read whole at opening or written whole at closing,
// and the disk commands. Its state, shared by the command files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CoreData;
struct EntryTable;

namespace filelib {

constexpr int kHighestFile = 32;
// A file bigger than this is refused at opening rather than read into memory.
constexpr std::size_t kLargestRead = std::size_t{1} << 30;

enum class Mode : std::uint8_t { Closed, Read, Write };

struct OpenFile {
  Mode mode = Mode::Closed;
  std::string path;                // the name as given, for the write at closing
  std::vector<std::uint8_t> bytes;  // the whole file (read) or what was written so far
  std::size_t position = 0;         // the next byte to read
  bool failed = false;              // a write was refused: closing puts nothing in place
};

struct Listing {
  std::string name;
  bool folder = false;
};

struct State {
  OpenFile files[kHighestFile + 1];  // entry 0 is never used
  std::vector<Listing> listing;      // the last folder listed
};

State& TheState();
// Closes every file without writing any (start and end of a run).
void DropAll();

// The checks of commands on an open file, in order: the number (8002), the file is open (8004),
// it is open the right way (8007 reading a written file, 8008 writing a read one).
OpenFile* OpenForReading(int file);
OpenFile* OpenForWriting(int file);

}  // namespace filelib

void FilesFillSlots(EntryTable& table);
