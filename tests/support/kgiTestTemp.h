#pragma once
// Names of the tests' own folders and files below the temporary directory,
// "<tmp>/kgi_<what>_<pid>[...]", and their removal.
//
// A test that runs part of itself in a child ("threadsafe" death tests)
// runs again from its start in a new process that ends with _Exit: a folder
// named after that process's own id would be left behind by every run. The
// id in a name is therefore that of the test process which owns the run:
// the child's parent in a death-test child, so child and parent make the
// same folder, one after the other, and the parent removes it. What a test
// leaves under such a name (a check failed, or only the child made it) is
// removed when the owning process ends (kgiTestTemp.cpp).
#include <sys/types.h>

pid_t kgiTestOwnerPid();
