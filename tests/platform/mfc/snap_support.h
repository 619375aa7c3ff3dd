#pragma once
// Scripted tests of the framework: lines given in advance as the source that
// modal loops answer from, and pictures of windows (the `snap` line writes a
// PNG, Pillow reads it back through tests/tools/picture_reference.py, pixels
// are probed).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/dialog_lines.h"

namespace snap_test {

// Lines given in advance become the current line source for the life of the fixture; a short quiet limit.
class ScriptLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousSource = ScriptSetLineSource(&lines);
        m_previousLimit = ScriptGetQuietLimit();
        ScriptSetQuietLimit(200);
    }
    void TearDown() override
    {
        ScriptSetQuietLimit(m_previousLimit);
        ScriptSetLineSource(m_previousSource);
    }
    void Add(std::initializer_list<const wchar_t*> texts)
    {
        for (const wchar_t* text : texts) lines.Add(text);
    }

    ScriptLineQueue lines;

private:
    ScriptLineSource* m_previousSource = nullptr;
    DWORD m_previousLimit = 0;
};

// A PNG read back with Pillow: rows from the top, red-green-blue.
struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::vector<int> At(int x, int y) const
    {
        const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return {p[0], p[1], p[2]};
    }
};

inline std::vector<int> Rgb(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Runs a command; what it printed, and whether it ended with status 0.
inline bool RunCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return false;
    char text[512] = {};
    output->clear();
    while (std::fgets(text, sizeof text, pipe) != nullptr) *output += text;
    return pclose(pipe) == 0;
}

inline ::testing::AssertionResult ReadPng(const std::string& path, Png* png)
{
    const std::string raw = path + ".rgb";
    std::string output;
    if (!RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/picture_reference.py read " + path + " " + raw, &output))
        return ::testing::AssertionFailure() << "PNG reader failed: " << output;
    std::istringstream(output) >> png->width >> png->height;
    std::ifstream in(raw, std::ios::binary);
    png->rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(raw.c_str());
    if (png->rgb.size() != 3u * png->width * png->height)
        return ::testing::AssertionFailure() << "picture bytes do not match its size: " << output;
    return ::testing::AssertionSuccess();
}

// A PNG path in the test folder, named by process too: ctest runs tests in processes of their own, several at once.
inline std::string TempPng(const char* name)
{
    return ::testing::TempDir() + "kestrova_snap_" + std::to_string(getpid()) + "_" + name + ".png";
}

inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Runs `snap <name> <path>`.
inline ::testing::AssertionResult SnapTo(const std::wstring& name, const std::string& path)
{
    ScriptLine line;
    line.words = {L"snap", name, Wide(path)};
    std::wstring reason;
    if (!ScriptRunDialogLine(line, &reason))
        return ::testing::AssertionFailure() << "snap failed: " << std::string(reason.begin(), reason.end());
    return ::testing::AssertionSuccess();
}

// Runs `snap <name> <path>` and reads the picture back, removing the file.
inline ::testing::AssertionResult Snap(const std::wstring& name, const char* tag, Png* png)
{
    const std::string path = TempPng(tag);
    ::testing::AssertionResult snapped = SnapTo(name, path);
    if (!snapped) return snapped;
    ::testing::AssertionResult read = ReadPng(path, png);
    std::remove(path.c_str());
    return read;
}

} // namespace snap_test
