/*
 * Wraps the system's SQLite file system in a shim that tests make the process default, so that
 * file writes can be made to fail as they would on a full disk. Install finds the current default
 * file system, keeps it in `real`, and fills `shim` with functions that pass each call on to it.
 * Open puts the system's file object right after a ShimFile in the buffer SQLite hands in, then
 * points the shim's method table at functions that pass each call on to that file. Only Write
 * reads the shared `full` flag: while it is set, Write returns SQLITE_FULL without touching the
 * file. Install must run before connections open files through the shim; SetFull may be called at
 * any time after that.
 */
#include "FullDiskVfs.h"

#include <sqlite3.h>

#include <atomic>

namespace {

// One process-wide switch: the file system is process-wide too.
std::atomic<bool> full{false};
// The system's file system, set by Install. It is null until then, and once set it makes any later
// Install return true at once.
sqlite3_vfs* real = nullptr;
// The file system registered with SQLite; static storage keeps it alive for every connection that
// uses it.
sqlite3_vfs shim;

// A file of ours: the system's file follows it in the same allocation.
struct ShimFile {
    // Must be the first member, so the sqlite3_file pointer SQLite passes can be cast to ShimFile;
    // SQLite reads pMethods from here.
    sqlite3_file base;
    // Points just past this struct, at the system's own file object, which the szOsFile set in
    // Install leaves room for.
    sqlite3_file* file;
};

// Recovers the wrapped system file from the pointer SQLite gives each method.
sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f)->file;
}

int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // Checked on every write, so setting the flag mid-transaction fails the next page or journal
    // write. Reads, syncs and truncates still reach the disk.
    if (full)
        return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

// Calendars never use WAL or memory mapping, so version 1 of the methods
// is all a file needs; SQLite then does without the rest.
const sqlite3_io_methods methods = {1,
                                    Close,
                                    Read,
                                    Write,
                                    Truncate,
                                    Sync,
                                    FileSize,
                                    Lock,
                                    Unlock,
                                    CheckReservedLock,
                                    FileControl,
                                    SectorSize,
                                    DeviceCharacteristics,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};

// SQLite allocates szOsFile bytes for f, which is sizeof(ShimFile) plus the system's size, so file
// + 1 is exactly where the system's file fits.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<ShimFile*>(f);
    file->file = reinterpret_cast<sqlite3_file*>(file + 1);
    // The system's result code is returned unchanged, on failure as well as on success.
    const int rc = real->xOpen(real, name, file->file, flags, outFlags);
    // SQLite calls xClose only when pMethods is set.
    file->base.pMethods = file->file->pMethods ? &methods : nullptr;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return real->xDelete(real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return real->xFullPathname(real, name, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return real->xRandomness(real, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    return real->xSleep(real, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return real->xCurrentTime(real, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    // Forwarded only when the system file system has the method; otherwise 0 is returned.
    return real->xGetLastError ? real->xGetLastError(real, size, out) : 0;
}
// A version 2 member, which Install makes sure the system file system provides before it installs
// the shim.
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return real->xCurrentTimeInt64(real, out);
}

} // namespace

namespace FullDiskVfs {

// Calling it again after success does nothing and returns true.
bool Install() {
    if (real)
        return true;
    // A null name asks SQLite for its current default file system.
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    // Refused when there is no default or it is older than version 2, because the shim forwards
    // xCurrentTimeInt64.
    if (!system || system->iVersion < 2)
        return false;
    real = system;
    // Starting from a zeroed struct leaves pNext, pAppData and every member not set below null.
    shim = sqlite3_vfs{};
    shim.iVersion = 2;
    // Each file buffer holds a ShimFile followed by the system's file; on a 64-bit build ShimFile
    // is two pointers, so this is 16 + real->szOsFile bytes.
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile;
    shim.mxPathname = real->mxPathname;
    shim.zName = "pn-full-disk";
    shim.xOpen = Open;
    shim.xDelete = Delete;
    shim.xAccess = Access;
    shim.xFullPathname = FullPathname;
    shim.xRandomness = Randomness;
    shim.xSleep = Sleep;
    shim.xCurrentTime = CurrentTime;
    shim.xGetLastError = GetLastError;
    shim.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 1 makes the shim the default, so connections opened after this without naming a file
    // system go through it.
    return sqlite3_vfs_register(&shim, 1) == SQLITE_OK;
}

void SetFull(bool isFull) {
    // An atomic store, so writes on any thread see the new state.
    full = isFull;
}

} // namespace FullDiskVfs
