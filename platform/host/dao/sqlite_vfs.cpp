/*
 * Wraps the platform's default SQLite VFS in a second one that forwards its work and adds two
 * things: a question to the fault-injection seam before reads, writes, truncations, syncs and
 * deletions, and a read-back comparison after writes. VerifyingVfsName sets g_real and g_vfs once,
 * and the callbacks need g_real from then on. Open places the system's file directly behind a File
 * and picks a method table that matches that file's version. From there the per-file callbacks
 * reach the system's file through Real until Close releases it together with the stored path.
 */
#include "sqlite_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "fault_injection/fault_points.h"

namespace platform::dao {
namespace {

using detail::AtFaultPoint;
using detail::FaultAction;
using faults::Op;
using faults::Seam;

constexpr const char* kName = "platform-verified";

sqlite3_vfs* g_real = nullptr;

// Our part of an open file; the system's part follows it in the same block.
struct File {
  // Must stay the first member: SQLite hands back a pointer to this part, and the callbacks cast
  // it to File.
  sqlite3_file base;
  // Points just past this struct into the same SQLite allocation, so nothing here frees it.
  sqlite3_file* real;
  // Owned through a plain pointer because SQLite supplies raw memory and no constructor runs for
  // File; Open allocates it and Close deletes it.
  std::string* path;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
const std::string& PathOf(sqlite3_file* f) { return *reinterpret_cast<File*>(f)->path; }

// Sync leaves offset and length at zero, while Truncate passes the new file size in the offset
// place.
FaultAction Ask(sqlite3_file* f, Op op, sqlite3_int64 offset = 0, int length = 0) {
  return AtFaultPoint(Seam::File, op, PathOf(f), static_cast<std::uint64_t>(offset),
                      static_cast<std::uint64_t>(length));
}

int Close(sqlite3_file* f) {
  File* file = reinterpret_cast<File*>(f);
  // The system's file goes first and its result is kept for the caller; the path is released even
  // when that close reports an error.
  int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
  delete file->path;
  file->path = nullptr;
  return rc;
}

int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  if (Ask(f, Op::Read, offset, amount) != FaultAction::Proceed) return SQLITE_IOERR_READ;
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}

// Success means the bytes were seen in the file again, not merely that the write call returned
// well. A short fault on 4096 bytes writes the first 2048 and then reports an error, whatever the
// inner write returned.
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = Real(f);
  switch (Ask(f, Op::Write, offset, amount)) {
    case FaultAction::Proceed:
      if (int rc = real->pMethods->xWrite(real, data, amount, offset); rc != SQLITE_OK) return rc;
      break;
    case FaultAction::Fail: return SQLITE_IOERR_WRITE;
    case FaultAction::Lose: break;  // the read-back below is what finds it
    case FaultAction::Short: real->pMethods->xWrite(real, data, amount / 2, offset); return SQLITE_IOERR_WRITE;
  }
  std::vector<unsigned char> back(static_cast<std::size_t>(amount));
  // A lost write beyond the old end of the file is caught by the read itself: SQLite's short-read
  // code is not SQLITE_OK, so the comparison isn't even reached.
  if (real->pMethods->xRead(real, back.data(), amount, offset) != SQLITE_OK ||
      std::memcmp(back.data(), data, static_cast<std::size_t>(amount)) != 0)
    return SQLITE_IOERR_WRITE;
  return SQLITE_OK;
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (Ask(f, Op::Truncate, size) != FaultAction::Proceed) return SQLITE_IOERR_TRUNCATE;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}

int Sync(sqlite3_file* f, int flags) {
  if (Ask(f, Op::Sync) != FaultAction::Proceed) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), offset, p); }

// One table per version of the system's methods, so that the engine never
// calls a method the system's file does not have.
sqlite3_io_methods MethodsFor(int version) {
  // Value initialization leaves the pointers of later versions null, and iVersion tells the engine
  // not to use them.
  sqlite3_io_methods m{};
  m.iVersion = version;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  if (version >= 2) {
    m.xShmMap = ShmMap;
    m.xShmLock = ShmLock;
    m.xShmBarrier = ShmBarrier;
    m.xShmUnmap = ShmUnmap;
  }
  if (version >= 3) {
    m.xFetch = Fetch;
    m.xUnfetch = Unfetch;
  }
  return m;
}
// Indexed by version minus one. The tables need static lifetime because each open file keeps a
// pointer into this array.
const sqlite3_io_methods kMethods[] = {MethodsFor(1), MethodsFor(2), MethodsFor(3)};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  // SQLite calls xClose only on a file whose pMethods is set, so this stays null until the open
  // has fully succeeded.
  file->base.pMethods = nullptr;
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // Zeroed so that a null pMethods after the inner open reliably means that no file was set up.
  std::memset(file->real, 0, static_cast<std::size_t>(g_real->szOsFile));
  // The name pointer is handed on unchanged rather than copied, because SQLite keeps URI
  // parameters in the memory behind the name.
  int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
  if (rc != SQLITE_OK || !file->real->pMethods) return rc;
  // SQLite calls this from C code, so running out of memory has to come back as a null pointer and
  // not as an exception. Temporary files arrive with a null name and get an empty path.
  file->path = new (std::nothrow) std::string(name ? name : "");
  if (!file->path) {
    // base.pMethods is still null here, so SQLite will not close the file and it must be closed
    // now.
    file->real->pMethods->xClose(file->real);
    return SQLITE_NOMEM;
  }
  int version = file->real->pMethods->iVersion;
  // A version above 3 uses the third table: version 4 gives index 2, version 2 gives index 1 and
  // version 1 gives index 0.
  file->base.pMethods = &kMethods[version >= 3 ? 2 : version >= 2 ? 1 : 0];
  return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (AtFaultPoint(Seam::File, Op::Delete, name ? name : "", 0, 0) != FaultAction::Proceed) return SQLITE_IOERR_DELETE;
  return g_real->xDelete(g_real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int Sleep(sqlite3_vfs*, int micro) { return g_real->xSleep(g_real, micro); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) {
  return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

sqlite3_vfs g_vfs{};

}  // namespace

// call_once makes simultaneous first callers wait until registration is done, so the returned name
// is usable by each of them.
const char* VerifyingVfsName() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    // Version 2 stops short of the system-call override methods that version 3 of the interface
    // adds.
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes for a file. With three 8-byte pointers in File and a system
    // file of 120 bytes, that is 24 + 120 = 144.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = kName;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    // With a null pointer here SQLite falls back to xCurrentTime, so the forwarding function is
    // installed only when there is something to forward to.
    g_vfs.xCurrentTimeInt64 = g_real->iVersion >= 2 && g_real->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
    // The 0 keeps the system's VFS as the default; a database uses this one only when it is opened
    // by name.
    sqlite3_vfs_register(&g_vfs, 0);
  });
  return kName;
}

}  // namespace platform::dao
