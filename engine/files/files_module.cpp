/*
 * Keeps the files library's one state record and fills its module slots. Open checks that a number
 * lies in 1..kHighestFile and that its slot is not closed, reporting the matching error and
 * returning null otherwise. OpenForReading and OpenForWriting then add the mode check.
 * Construction and destruction both run DropAll, so no file or listing outlives a run.
 */
#include "engine/files/files_module.h"

#include "engine/core/entry_table.h"
#include "engine/core/errors.h"

namespace filelib {

State& TheState() {
  static State state;
  return state;
}

void DropAll() {
  State& s = TheState();
  // Each slot goes back to a default Closed file, and nothing gathered for writing reaches the
  // disk.
  for (OpenFile& f : s.files) f = OpenFile{};
  s.listing.clear();
  s.listing.shrink_to_fit();
}

namespace {

OpenFile* Open(int file) {
  if (file < 1 || file > kHighestFile) {
    ReportError(err::kFileRange);
    return nullptr;
  }
  OpenFile& f = TheState().files[file];
  if (f.mode == Mode::Closed) {
    ReportError(err::kFileNotOpen);
    return nullptr;
  }
  return &f;
}

std::int32_t Constructor(void*) {
  DropAll();
  return 1;
}

}  // namespace

OpenFile* OpenForReading(int file) {
  OpenFile* f = Open(file);
  if (f && f->mode != Mode::Read) {
    ReportError(err::kFileNotForReading);
    return nullptr;
  }
  return f;
}

OpenFile* OpenForWriting(int file) {
  OpenFile* f = Open(file);
  if (f && f->mode != Mode::Write) {
    ReportError(err::kFileNotForWriting);
    return nullptr;
  }
  return f;
}

}  // namespace filelib

void FilesFillSlots(EntryTable& table) {
  ModuleSlots& m = table.modules[kModuleFiles];
  m.Constructor = filelib::Constructor;
  // Files still open for writing at the end are dropped: only CloseFile puts a file in place.
  m.Destructor = filelib::DropAll;
  m.SetErrorHandler = SetCoreErrorHolder;
}
