#pragma once
// The restart record of the robot: a small file in the base directory that
// says the link lost track of where the robot's board stands (a command cut
// where the link cannot know what the board took, or a transfer broken at
// its speed). The session and its link are made anew at every switch-on, so
// the record lives outside them: it is written at once when the link gives
// the board up, kgiRobotLink::openChannel refuses to open while it is set,
// and it is cleared only when the user says that the robot has been switched
// off and on (kgiRobotSession::openLink asks).
//
// One record for the robot. Its text is for a person who finds the file;
// the program only asks whether it exists: any file at the path counts as
// set, a half-written one too, since a restart is then still owed.
#include <string>

class kgiRobotGuard {
public:
    // Whether the record at path is set. An empty path holds no record.
    static bool isSet(const std::string& path);
    // Writes the record now (why: one line for a reader). False when it
    // could not be written; the link then still writes nothing more to the
    // board it gave up.
    static bool set(const std::string& path, const std::string& why);
    // Removes the record; true when none is left.
    static bool clear(const std::string& path);
};
