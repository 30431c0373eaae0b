#pragma once
// The file layer under the site database: the system's own, with every page
// written read back (a disk that takes a write without keeping it fails the
// write, and the engine rolls the change back instead of committing half of
// it) and with the steps reported to fault injection.

namespace platform::dao {

// The name to open databases with (registered on first use).
const char* VerifyingVfsName();

}  // namespace platform::dao
