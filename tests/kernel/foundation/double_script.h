#pragma once
// A reference script of tests/tools run on an array of doubles: the input goes
// to a temporary file as little-endian float64 values, the script writes its
// answer as float64 values to a second file, which is read back.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kestrova_test {

// False (with the reason) when a file cannot be written or the script does not exit cleanly.
inline bool runDoubleScript(const char* script, const std::vector<double>& in, std::vector<double>* out,
                            std::string* why)
{
    std::string files[2];
    for (std::string& f : files) {
        f = ::testing::TempDir() + "kestrova_doublesXXXXXX";
        const int fd = mkstemp(f.data());
        if (fd < 0) {
            *why = "no temporary file";
            return false;
        }
        close(fd);
    }
    bool ok = false;
    if (FILE* f = std::fopen(files[0].c_str(), "wb")) {
        ok = std::fwrite(in.data(), sizeof(double), in.size(), f) == in.size();
        std::fclose(f);
    }
    const std::string cmd =
        std::string("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/") + script + " " + files[0] + " " + files[1];
    const int rc = ok ? std::system(cmd.c_str()) : -1;
    ok = ok && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
    if (!ok) *why = std::string(script) + " did not run";
    out->clear();
    if (ok) {
        if (FILE* f = std::fopen(files[1].c_str(), "rb")) {
            double v;
            while (std::fread(&v, sizeof v, 1, f) == 1) out->push_back(v);
            std::fclose(f);
        }
    }
    for (const std::string& f : files) std::remove(f.c_str());
    return ok;
}

} // namespace kestrova_test
