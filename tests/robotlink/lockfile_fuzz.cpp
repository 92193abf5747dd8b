// A lock file in the system's lock folder is anyone's to write: whatever
// it holds, the process number read from it is 0 (names none) or one that
// the content spells out, in text or as the one native int of the binary
// form. kill() is never asked about 0 or a negative number, which would
// reach a whole group of processes.
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/portclaim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* content = reinterpret_cast<const char*>(data);
    const long pid = platform::serialLockKeeper(content, size);
    if (pid < 0 || pid > INT_MAX) std::abort();
    if (pid == 0) return 0;
    if (size == sizeof(int)) {
        int binary;
        std::memcpy(&binary, content, sizeof binary);
        if (binary == pid) return 0;
    }
    // The text form: blanks, the digits, blanks and line ends.
    std::string text(content, size);
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos || last == std::string::npos || last < first) std::abort();
    std::string digits = text.substr(first, last - first + 1);
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) std::abort();
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits != std::to_string(pid)) std::abort();
    return 0;
}
