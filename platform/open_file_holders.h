#pragma once

// Whether a file is held open elsewhere. Linux has no share modes, so an open "without
// sharing" looks for other holders instead: every open file descriptor of every process whose
// /proc entry we may read (all of them as root, our own user's otherwise) that refers to the
// same file. Mappings do not count, as an image section on Windows does not: a driver image
// that dlopen mapped can still be opened without sharing.
//
// Chosen over a file lease probe (fcntl F_SETLEASE): a lease needs the file's owner or
// CAP_LEASE, a read lease sees only writers, a write lease also counts mappings, and a
// process that opens the file while the lease is held gets it broken with a signal to us.

#include <sys/types.h>

namespace platform {

// True when a descriptor of any process we may look at, this one included, other than
// `skipFd` of this process, refers to the file (device, inode).
bool IsHeldOpen(dev_t device, ino_t inode, int skipFd = -1);

} // namespace platform
