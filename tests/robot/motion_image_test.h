#pragma once
// Motion 32 read back from a board's image: what the robot plays after
// Play's write, for the tests that compare it with the time line.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kgiTestImage32 {

// 24 servo values.
using Pose = std::vector<int>;

// Motion 32 as the board holds it: its poses in order (the initial pose
// first) and its pauses (ms). whole: the motion's end was reached with
// every step read.
struct Motion {
    std::vector<Pose> poses;
    std::vector<int> pauses;
    bool whole = false;
};

// Motion 32 is the image's last motion; a motion opens with B6 06 and its
// initial pose (B0 00 18 and 24 positions, none of them below 10).
inline Motion motion32(const std::vector<uint8_t>& image)
{
    Motion m;
    const size_t n = image.size();
    size_t i = n;
    for (size_t k = 0; k + 5 <= n; ++k)
        if (image[k] == 0xB6 && image[k + 1] == 0x06 && image[k + 2] == 0xB0 && image[k + 3] == 0x00 &&
            image[k + 4] == 0x18)
            i = k + 2;
    const auto pose = [&] {
        if (i + 27 > n) return false;
        m.poses.emplace_back(image.begin() + long(i) + 3, image.begin() + long(i) + 27);
        i += 27;
        return true;
    };
    if (i >= n || !pose()) return m;
    while (i + 3 <= n) {
        if (image[i] == 0xB6 && image[i + 1] == 0x05 && image[i + 2] == 0xC4) {
            m.whole = true;
            break;
        }
        if (image[i] == 0xDD && image[i + 1] == 0x12) {
            i += 3;
        } else if (image[i] == 0xB0 && image[i + 1] == 0x00 && image[i + 2] == 0x18) {
            if (!pose() || i >= n || image[i] != 0xE9) break;
            ++i;
        } else if (image[i] == 0xD4 && image[i + 1] == 0x13 && i + 5 <= n && image[i + 4] == 0xE9) {
            m.pauses.push_back(image[i + 2] | image[i + 3] << 8);
            i += 5;
        } else {
            break;
        }
    }
    return m;
}

} // namespace kgiTestImage32
