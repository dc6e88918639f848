#pragma once

// A SQLite file system for tests that can say the disk is full: while it is
// full, every write to a file fails with SQLITE_FULL, as a write to a full
// disk does. It stands in for a small filled tmpfs where none can be
// mounted. Otherwise it passes everything to the system's file system.
namespace FullDiskVfs {

// Makes it SQLite's default file system for the rest of the process (once);
// false when that failed.
bool Install();

void SetFull(bool full);

} // namespace FullDiskVfs
