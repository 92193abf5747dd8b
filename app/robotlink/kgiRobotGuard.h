#pragma once
// The restart record of the robot: says the link lost track of where the
// robot's board stands (a command cut where the link cannot know what the
// board took, or a transfer broken at its speed). The session and its link
// are made anew at every switch-on, so the record lives outside them: it is
// kept for the whole process and written at once to a small file in the
// base directory when the link gives the board up; kgiRobotLink::openChannel
// refuses to open while it is set, and it is cleared only when the user
// says that the robot has been switched off and on (kgiRobotSession::openLink
// asks).
//
// The file carries the record across a restart of the editor. When it
// cannot be written in the base directory (a read-only folder, a full
// disk), the record is kept in the user's own state folder instead, in a
// file named after the base directory's record (userCopy), and every check
// looks at both. The process keeps it too, so a record neither file could
// take still keeps every later switch-on of this run shut.
//
// One record for the robot. Its text is for a person who finds the file;
// the program only asks whether there is something at the path: any file
// counts as set, a half-written or unreadable one too, since a restart is
// then still owed.
//
// The robot session keeps a second record the same way, at another path,
// with its own header (kgiRobotSession::MOTION_FILE): a motion the board
// was told to play whose end the editor has not heard.
#include <string>

class kgiRobotGuard {
public:
    // The first lines of the restart record's file.
    static const char* const RESTART_HEADER;
    // Whether the record at path is set: in this process, in the file, or
    // in its copy in the user's state folder. An empty path holds no
    // record. A path that cannot be looked at (its folder cannot be
    // searched) counts as set.
    static bool isSet(const std::string& path);
    // Sets the record now (why: one line for a reader, after header): in
    // the process at once, then in the file, or in the user's copy when the
    // file cannot be written. True when a file holds it; *keptAt (when
    // given) names that file (path, or the copy), empty when neither could
    // be written. *error (when given) holds the system's reason path could
    // not be written (0 when it was). The record holds for this process
    // anyway.
    static bool set(const std::string& path, const std::string& why, int* error = nullptr,
                    std::string* keptAt = nullptr, const char* header = RESTART_HEADER);
    // Removes the record, the user's copy too; true when none is left.
    // When a file cannot be removed, the record stays set (in the process
    // too) and *error, when given, holds the system's reason and
    // *leftAt the file that stays.
    static bool clear(const std::string& path, int* error = nullptr, std::string* leftAt = nullptr);
    // Where the user's copy of the record at path is kept: a file in the
    // user's state folder named after the record's file (its name without
    // the extension, then a dash) and spelling path out (made absolute),
    // so that each base directory has its own. Empty when there is no such
    // folder (no home) or for an empty path.
    static std::string userCopy(const std::string& path);
};
