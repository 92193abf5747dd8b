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
// The file carries the record across a restart of the editor; the process
// keeps it too, so a file that could not be written (a read-only folder, a
// full disk) still keeps every later switch-on of this run shut.
//
// One record for the robot. Its text is for a person who finds the file;
// the program only asks whether there is something at the path: any file
// counts as set, a half-written or unreadable one too, since a restart is
// then still owed.
#include <string>

class kgiRobotGuard {
public:
    // Whether the record at path is set, in this process or in the file.
    // An empty path holds no record. A path that cannot be looked at (its
    // folder cannot be searched) counts as set.
    static bool isSet(const std::string& path);
    // Sets the record now (why: one line for a reader): in the process at
    // once, then in the file. False when the file could not be written
    // (*error, when given, holds the system's reason); the record still
    // holds for this process.
    static bool set(const std::string& path, const std::string& why, int* error = nullptr);
    // Removes the record; true when none is left. When the file cannot be
    // removed, the record stays set (in the process too) and *error, when
    // given, holds the system's reason.
    static bool clear(const std::string& path, int* error = nullptr);
};
