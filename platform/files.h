#pragma once
// Files and folders as the document layer needs them: safe replacement of a
// file, folder tests and creation, and whole-file copies. Nothing here
// changes the process's current directory: data paths stay relative to the
// base directory taken at start-up.
#include <cstdio>
#include <string>

namespace platform {

// True when the path names an existing folder.
bool isDirectory(const std::string& path);

// True when the path names an existing entry of any kind.
bool pathExists(const std::string& path);

// Creates one folder (not its parents). True when the folder exists
// afterwards: a folder that was already there counts as success, a file of
// that name does not.
bool makeDirectory(const std::string& path);

// Why the path cannot be read as a file, asked without opening it (a
// named pipe would wait for a writer): the errno of a path that does not
// lead to an entry or may not be read (ENOENT, ELOOP, EACCES), EISDIR for
// a folder (which opens here, but reads nothing); 0 for a file the process
// may read. A link counts as the entry it leads to.
int unreadableReason(const std::string& path);

// What the symbolic link at `path` holds (the name it leads to, as the
// link has it); empty when path is no link. For a message that says where
// a link leads.
std::string linkContent(const std::string& path);

// A new file written under a temporary name beside its target and renamed
// over the target only by commit(), so a failed or abandoned write never
// destroys the previous file. Destroying an uncommitted ReplaceFile removes
// the temporary file. The temporary name (".kgi<pid>-<n>.tmp" in the
// target's folder) is as short whatever the target's length, so any name
// the file system takes can be written.
//
// A target that is a symbolic link (or a chain of them) is written
// through: the temporary file goes beside the file the link leads to and
// replaces that file, and the link stays a link. A link that leads to
// nothing is refused (ENOENT), as is one that loops (ELOOP): replacing it
// would put a file of its own in the link's place.
class ReplaceFile {
public:
    ReplaceFile() = default;
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    // Creates the temporary file beside `target` (beside the file it leads
    // to, for a link); false when the folder cannot take it, when the file
    // system refuses the target's name (ENAMETOOLONG), when the target is
    // a folder (EISDIR), a file the process may not write (EACCES: a
    // read-only file stays so even in a folder the process may write) or a
    // link that leads to nothing (ENOENT) or loops (ELOOP), all asked
    // first. An existing target lends its owner and group (where the
    // process may set them) and its permission bits.
    bool open(const std::string& target);

    // The stream to write to; null unless open() succeeded.
    FILE* stream() const { return file; }

    // The temporary file's path while it is pending (empty otherwise), for
    // a writer that opens the file by name itself (an encoder given a
    // location). What it writes there is what commit() syncs and renames.
    const std::string& pendingPath() const { return tempPath; }

    // Flushes, syncs and closes the temporary file, which stays pending
    // under its temporary name until commit() or abandon(). False (and the
    // temporary file removed) when any write failed. A caller replacing
    // several files finishes them all before it commits any, so a failure
    // in one leaves every previous file as it was.
    bool finish();

    // Finishes the file if that is not done yet and renames it over the
    // target. False (and the target untouched) when any write failed.
    bool commit();

    // Drops the temporary file; the target stays as it was.
    void abandon();

    // errno of the last failure, for a caller that shows a reason.
    int lastError() const { return error; }

private:
    FILE* file = nullptr;
    std::string tempPath;
    std::string targetPath;
    bool finished = false;
    int error = 0;
};

enum class CopyResult { Ok, SourceFailed, TargetFailed };

// Copies a whole file byte for byte through a ReplaceFile.
CopyResult copyFile(const std::string& source, const std::string& target);

} // namespace platform
