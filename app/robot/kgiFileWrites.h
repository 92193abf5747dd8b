#pragma once
// How the robot files reach the disk: each file is written beside its
// target and renamed over it only when all of it is out, and a file that
// could not be written is told in an "Error" box with its path and the
// system's reason (no such folder, no permission, also a read-only file in
// a folder that may be written, disk full, a name longer than the file
// system takes). An earlier file of that name is kept. A
// symbolic link is written through to the file it leads to and stays a
// link; one that leads to nothing is refused, and the box says where it
// leads.
#include "platform/files.h"

#include <string>

// Writes text into `file`'s temporary file for `path` and finishes it: it
// waits for file.commit(), so that a caller replacing several files can
// write them all before it replaces any. False, with nothing left behind
// and the reason in `error` (an errno value), when it could not be written.
bool kgiWriteAside(platform::ReplaceFile& file, const std::string& path, const std::string& text, int& error);

// Writes text over the file at path; false, with the user told why, when
// it could not be written.
bool kgiReplaceFileWith(const std::string& path, const std::string& text);

// The "Error" box that says the file at path was not written, and why.
void kgiTellNotWritten(const std::string& path, int error);

// The system's reason for error (an errno value; 0 counts as EIO), and for
// a path that is a symbolic link, where the link leads: the text a box
// shows in brackets after the path.
std::string kgiFileReason(const std::string& path, int error);
