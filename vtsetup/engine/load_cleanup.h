#pragma once
// The clean-up at start-up, after the merges (config_merge.h): what the marks
// of the merge leave stale goes, and boot.ini files are brought in line with
// the split items that remain.

namespace vtsetup {

// Removes stored items marked as no longer detected, hide records whose item
// is gone from its drive's menu and split items whose entry has gone from
// boot.ini, then runs the boot.ini clean-up on every present drive.
void CleanupOnLoad();

}  // namespace vtsetup
