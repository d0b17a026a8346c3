#pragma once
// Descriptors closed on a thread of their own.
//
// Closing the last descriptor of a file whose name is gone frees the file's
// storage there and then: a list the scan has just replaced (1 to 2 MB for
// 5,000 titles) costs 2 to 5 ms on a disk mounted with online discard,
// where the file system waits for the device to take each freed range, and
// more on a slow stick. The scan hands such descriptors over instead, so the
// window does not wait for the device.
//
// A descriptor handed over must carry FD_CLOEXEC (no child may inherit it
// while it waits) and must not be used again by the caller; it is closed in
// the order handed over.
//
// Threads: closeInBackground and waitForBackgroundCloses may be called from
// any thread. The closing thread starts with the first hand-over and lives
// as long as the process; it is detached, so a close that waits on a device
// keeps nothing waiting at the program's end (the kernel closes what is left).

namespace qb {

void closeInBackground(int fd);

// Returns once every descriptor handed over before the call is closed. For
// tests and benches, which must not count one round's freeing in the next:
// the programs never wait for it.
void waitForBackgroundCloses();

}  // namespace qb
