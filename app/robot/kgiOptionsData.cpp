/*
 * Turns the options window's data into text and back: a board info record into display rows, a
 * joint angle into its servo text, a typed value into a number, and line files into lists of
 * samples, remote-control entries and joint names. Every list file goes through readLines, which
 * reads bytes, drops the '\r' of a CRLF pair and cuts a line at MAX_LINE bytes. The list readers
 * then keep lines of three bytes or more and convert them from code page 932 to UTF-8.
 * writeMotorNames builds the whole text before writing and commits it through a replace file.
 */
#include "kgiOptionsData.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/codepage.h"
#include "platform/files.h"
#include "kgiLineScan.h"

namespace kgiOptionsData {

namespace {

// Each info row passes through here, so no row is longer than INFO_TEXT_MAX bytes.
std::string bounded(const char* text)
{
    std::string s(text);
    if (s.size() > INFO_TEXT_MAX)
        s.resize(INFO_TEXT_MAX);
    return s;
}

// A result longer than 63 characters is already cut by snprintf before the bound applies.
template <typename... A> std::string format(const char* fmt, A... args)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return bounded(buf);
}

// A float that truncates to an int without overflow.
bool fitsInt(float v)
{
    // The upper bound is 2^31, which a float holds exactly, so an accepted value truncates to at
    // most INT_MAX.
    return std::isfinite(v) && v > -2147483648.0f - 1.0f && v < 2147483648.0f;
}

std::string withoutBreak(std::string line)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

// The UTF-8 text with the full-width forms of the ASCII characters
// (U+FF01..U+FF5E, which a Japanese input method commits for digits, signs
// and the point) as those characters, the ideographic space (U+3000) as a
// blank and the minus sign (U+2212) as '-'. Any other byte stays.
std::string asciiForms(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        if (i + 2 < text.size()) {
            const unsigned char a = byte(i), b = byte(i + 1), c = byte(i + 2);
            char plain = '\0';
            if (a == 0xEF && b == 0xBC && c >= 0x81 && c <= 0xBF)
                plain = static_cast<char>(c - 0x60);  // U+FF01..U+FF3F: '!'..'_'
            else if (a == 0xEF && b == 0xBD && c >= 0x80 && c <= 0x9E)
                plain = static_cast<char>(c - 0x20);  // U+FF40..U+FF5E: '`'..'~'
            else if (a == 0xE3 && b == 0x80 && c == 0x80)
                plain = ' ';
            else if (a == 0xE2 && b == 0x88 && c == 0x92)
                plain = '-';
            if (plain != '\0') {
                out += plain;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

std::array<std::string, INFO_ROWS> infoTexts(const std::uint32_t* w)
{
    using ull = unsigned long long;
    std::array<std::string, INFO_ROWS> t;
    t[0] = format("%u", w[0]);
    t[1] = format("%u.%u", w[1], w[2]);
    t[2] = format("%u", w[3]);
    t[3] = format("%u", w[4]);
    t[4] = format("%u", w[5]);
    t[5] = format("%X%X", w[6], w[7]);
    std::string kind;
    // Only the low byte of each word from 8 to 15 is kept, and the name ends at the first zero
    // word.
    for (int i = 8; i < 16 && w[i] != 0; ++i)
        kind += static_cast<char>(w[i] & 0xFFu);
    // A kind that starts with "REMOCON" is shown as read; any other kind, an empty one included,
    // is shown as "OTHER FILE".
    t[6] = kind.compare(0, 7, "REMOCON") == 0 && kind.size() >= 7 ? kind : "OTHER FILE";
    t[7] = format("20%02u/%u/%u", w[16], w[17], w[18]);
    t[8] = format("%u:%u:%u", w[19], w[20], w[21]);
    // The last row joins two words, w[23] high and w[22] low: 1 and 44 give "300".
    t[9] = format("%llu", static_cast<ull>(w[23]) * 256ull + static_cast<ull>(w[22]));
    return t;
}

bool servoText(float angle, const kgiJointRecord& record, std::string& text)
{
    float v = angle * record.scale + record.offset;
    // Only one turn is taken off: 370 becomes 10, but 730 stays 370.
    if (v > 360.0f)
        v -= 360.0f;
    // Adding 0.5 and then truncating rounds up from a half when the value is at least zero: 12.5
    // gives 13. For a negative value truncation goes toward zero: -2.7 gives -2.2, which shows as
    // -2.
    const float r = v + 0.5f;
    if (!fitsInt(r))
        return false;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(r));
    text = buf;
    return true;
}

bool typedServoValue(const std::string& typed, double& value)
{
    // The digits an input method commits in full width are the digits
    // they are.
    const std::string text = asciiForms(typed);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && blank(*begin))
        ++begin;
    while (end > begin && blank(end[-1]))
        --end;
    // from_chars takes a minus but no plus; a plus before a sign is none.
    if (begin < end && *begin == '+' && (end - begin < 2 || begin[1] != '-'))
        ++begin;
    double parsed = 0.0;
    // Because r.ptr must reach end, trailing text such as "12abc" is refused rather than read as
    // 12.
    const std::from_chars_result r = std::from_chars(begin, end, parsed, std::chars_format::general);
    // "inf" and "nan" read as numbers; no servo value is either.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return lines;
    std::string cur;
    char c;
    while (in.get(c)) {
        // A lone '\r' stays part of the line; only a '\r' followed by '\n' is dropped.
        if (c == '\r' && in.peek() == '\n')
            continue;
        cur += c;
        // A line longer than MAX_LINE becomes several entries, and only the last of them keeps the
        // '\n'.
        if (c == '\n' || cur.size() >= MAX_LINE) {
            lines.push_back(cur);
            cur.clear();
        }
    }
    // A last line that has no break is still kept.
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

std::vector<std::string> readSampleNames(const std::string& path)
{
    std::vector<std::string> names;
    for (const std::string& line : readLines(path))
        if (line.size() >= 3)
            names.push_back(platform::cp932ToUtf8(withoutBreak(line)));
    return names;
}

std::vector<std::string> readRemoconItems(const std::string& path)
{
    std::ifstream probe(path, std::ios::binary);
    std::vector<std::string> items;
    // With no file, the list is REMOCON_SLOTS unnamed items "1:", "2:" and so on; a file that
    // exists but is empty gives no items.
    if (!probe) {
        for (int i = 1; i <= REMOCON_SLOTS; ++i)
            items.push_back(std::to_string(i) + ":");
        return items;
    }
    probe.close();
    for (const std::string& line : readLines(path))
        if (line.size() >= 3)
            items.push_back(platform::cp932ToUtf8(withoutBreak(line)));
    return items;
}

int readNameHeads(const std::string& path, std::array<std::string, MAX_JOINT_ROWS>& names,
                  bool toUtf8)
{
    int used = 0;
    for (const std::string& line : readLines(path)) {
        if (line.size() < 4 || used >= MAX_JOINT_ROWS)
            continue;
        int index = -1;
        std::string name;
        // A line that does not yield both an index and a name is skipped.
        if (kgiLineScan::scan(line.c_str(), "%d : %s =", &index, &name) < 2)
            continue;
        if (index < 0 || index >= MAX_JOINT_ROWS || name.empty())
            continue;
        // A repeated index overwrites the earlier name but still counts, so used can be larger
        // than the number of distinct rows.
        names[static_cast<std::size_t>(index)] = toUtf8 ? platform::cp932ToUtf8(name) : name;
        ++used;
    }
    return used;
}

std::string motorNamesText(const std::vector<std::string>& names)
{
    std::string text;
    char head[16];
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Index 3 gives the head "03 : ".
        std::snprintf(head, sizeof head, "%02d : ", static_cast<int>(i));
        text += head;
        // A line break inside a name would start a row of its own.
        for (char c : names[i])
            text += (c == '\n' || c == '\r') ? ' ' : c;
        text += '\n';
    }
    return text;
}

bool writeMotorNames(const std::string& path, const std::vector<std::string>& names)
{
    platform::ReplaceFile file;
    if (!file.open(path))
        return false;
    const std::string text = motorNamesText(names);
    // An empty name list writes nothing and then commits an empty file.
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
        // On a short write the file is abandoned instead of committed, and false is returned.
        file.abandon();
        return false;
    }
    return file.commit();
}

} // namespace kgiOptionsData
