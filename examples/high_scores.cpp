// High scores: a table of the ten best kept in "highscores.dat" in the game's media folder.
// Now and then a game ends with a new score; one good enough goes into the table, the table is
// saved and then read back from the file, and what was read is what is drawn. Run it again and
// the table it left is where it starts (the tests give it a fresh folder, so it starts empty).
#include <string>

#include "engine/tread.h"

namespace {

constexpr const char* kFileName = "highscores.dat";
constexpr const char* kMagic = "TREAD SCORES 1";
constexpr int kPlaces = 10;

struct Entry {
  std::string name;
  int score = 0;
};

struct Table {
  Entry entries[kPlaces];
  int count = 0;
};

// The file: the magic line, the count as a byte, then each entry's name as a line and its score
// as a dword. Anything else (a missing, short, long or foreign file) reads as an empty table.
Table Load() {
  Table table;
  if (!FileExist(kFileName)) return table;
  OpenToRead(1, kFileName);
  if (!FileOpen(1)) return table;
  Table read;
  bool ours = std::string(ReadString(1)) == kMagic && !FileEnd(1);
  read.count = ours ? ReadByte(1) : 0;
  ours = ours && read.count <= kPlaces;
  int bytes = static_cast<int>(std::string(kMagic).size()) + 2;
  for (int i = 0; ours && i < read.count && !FileEnd(1); ++i) {
    read.entries[i].name = ReadString(1);
    read.entries[i].score = ReadDword(1);
    bytes += static_cast<int>(read.entries[i].name.size()) + 5;
  }
  CloseFile(1);
  // A cut entry reads short (a score cut off reads as 0), so the sizes must agree.
  return ours && bytes == FileSize(kFileName) ? read : table;
}

// Written whole when closed: a failed save leaves the last table in place.
void Save(const Table& table) {
  OpenToWrite(1, kFileName);
  if (!FileOpen(1)) return;
  WriteString(1, kMagic);
  WriteByte(1, table.count);
  for (int i = 0; i < table.count; ++i) {
    WriteString(1, table.entries[i].name.c_str());
    WriteDword(1, table.entries[i].score);
  }
  CloseFile(1);
}

// The place the score took (0 to 9), -1 when it is not good enough.
int Insert(Table& table, const std::string& name, int score) {
  int place = table.count;
  while (place > 0 && table.entries[place - 1].score < score) --place;
  if (place >= kPlaces) return -1;
  const int last = table.count < kPlaces ? table.count : kPlaces - 1;
  for (int i = last; i > place; --i) table.entries[i] = table.entries[i - 1];
  table.entries[place] = {name, score};
  if (table.count < kPlaces) ++table.count;
  return place;
}

std::string Number(int value) { return Str(value); }  // Str's text is only kept until its next call

std::string Padded(int value, int width) {
  std::string text = Number(value);
  return std::string(text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0, ' ') + text;
}

}  // namespace

void GameMain() {
  SyncOn();
  SyncRate(60);
  Randomize(7);
  const char* const pilots[] = {"ACE", "BEA", "CAT", "DOT", "EVE", "FOX", "GUS", "HAL"};

  Table table = Load();
  int newest = -1, games = 0, lastScore = 0;
  while (ContinueLoop()) {
    if (games < 30 && Rnd(24) == 0) {  // a game ends
      lastScore = 100 * (1 + Rnd(99));
      newest = Insert(table, pilots[games % 8], lastScore);
      ++games;
      if (newest >= 0) {
        Save(table);
        table = Load();  // draw what the file holds, not what was meant to be written
      }
    }

    ClearScreen(MakeColour(12, 16, 28));
    SetInk(MakeColour(255, 220, 120), 0);
    Text(240, 30, "HIGH SCORES");
    for (int i = 0; i < table.count; ++i) {
      SetInk(i == newest ? MakeColour(120, 255, 140) : MakeColour(220, 220, 235), 0);
      Text(200, 80 + i * 28,
           (Padded(i + 1, 2) + ".  " + table.entries[i].name + "   " + Padded(table.entries[i].score, 6))
               .c_str());
    }
    SetInk(MakeColour(150, 150, 180), 0);
    Text(20, 400, ("Games played " + Number(games) + ", last score " + Number(lastScore) +
                   (newest >= 0 ? ", in the table at " + Number(newest + 1) : ", not in the table"))
                      .c_str());
    Text(20, 430, (std::string(kFileName) + ": " + Number(FileSize(kFileName)) + " bytes").c_str());
    Sync();
  }
}
