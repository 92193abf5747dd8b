#pragma once
// Who else holds a serial device, as the serial tools' conventions let a
// program see it: the lock files that terminal programs keep in the
// system's lock folder ("LCK..ttyUSB0" in /var/lock or /run/lock, holding
// the keeper's process number as ten ASCII digits and a newline, or, from
// older programs, as a binary int), and the descriptors other processes
// have open on the device (/proc/<pid>/fd).
// serialOpen uses these; nothing here keeps state between calls: a lock file
// is known as ours by the process number it holds.
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// The system's lock folders that exist, each once (/var/lock is mostly a
// link to /run/lock).
std::vector<std::string> serialLockFolders();

// The names of the device's lock file: "LCK.." and the last component of
// the device the path leads to, first; then, when the path is a link,
// the same for the link's own name (a program that opened the device
// through the link may have locked that one).
std::vector<std::string> serialLockNames(const std::string& device);

// The process number a lock file's content names: ASCII digits with
// blanks around them and a line end ("%10d\n" is the usual form), or
// exactly the 4 bytes of a native int, as older programs write it. 0 when
// the content is neither or names no process (0, negative, past INT_MAX).
long serialLockKeeper(const char* content, size_t size);

// Takes the device's lock file in each folder: an existing one whose
// keeper lives (or whose content names no process, or that cannot be
// read) is another program's, and the result is EBUSY with nothing
// written, the file in *keptFile and the number it names in *keeper (0:
// none); one whose keeper has ended is stale and taken over. The file
// written holds this process's number. A folder where no file can be
// written is passed over (the convention is kept where it can be). 0 on
// success, with the files written in *written (for
// releaseSerialLockFiles on a later failure).
int takeSerialLockFiles(const std::string& device, const std::vector<std::string>& folders,
                        std::vector<std::string>* written, std::string* keptFile = nullptr,
                        long* keeper = nullptr);

// Removes the lock files of the device named by path that hold this
// process's number; another keeper's are left alone.
void releaseSerialLockFiles(const std::string& device, const std::vector<std::string>& folders);

// Whether a process other than this one has the character device rdev
// open, as /proc shows it. *complete (when given) is false when some
// process's descriptors could not be looked at (another user's, for a
// program that is not root): a holder among them is not seen.
bool deviceOpenElsewhere(dev_t rdev, bool* complete = nullptr);

} // namespace platform
