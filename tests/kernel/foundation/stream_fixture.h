#pragma once
// Test streams for both kinds of kernel stream: a temporary file in stdio mode
// and a memory archive in archive mode. A stream test is parameterised on the
// mode (or on the mode and a case) and runs once for each.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "byte_layout.h"
#include "kernel/foundation/fio.h"
#include "platform/opennurbs/ON_BinaryArchive.h"

namespace kestrova_test {

// Streams of one mode, with the mode selected while the object lives.
class StreamMedia {
public:
    explicit StreamMedia(int mode) : mode_(mode), scope_(mode) {}
    ~StreamMedia()
    {
        for (std::FILE* fp : files_) {
            std::fclose(fp);
        }
        for (const std::string& path : paths_) {
            std::remove(path.c_str());
        }
    }
    StreamMedia(const StreamMedia&) = delete;
    StreamMedia& operator=(const StreamMedia&) = delete;

    int Mode() const { return mode_; }

    // An empty stream that can be written, read and seeked.
    FioHandle NewStream()
    {
        if (mode_ == FIO_ARCHIVE) {
            archives_.push_back(std::make_unique<ON_BinaryArchiveBuffer>(ON::readwrite));
            last_ = archives_.back().get();
            return last_;
        }
        lastPath_ = TempPath();
        last_ = Open(lastPath_, "w+b");
        return last_;
    }

    // A read-only stream holding the bytes, positioned at their start.
    FioHandle StreamHolding(const Bytes& bytes)
    {
        if (mode_ == FIO_ARCHIVE) {
            archives_.push_back(std::make_unique<ON_BinaryArchiveBuffer>(ON::read, bytes.data(), bytes.size()));
            return archives_.back().get();
        }
        const std::string path = TempPath();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        if (out != nullptr && !bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        }
        if (out != nullptr) {
            std::fclose(out);
        }
        return Open(path, "rb");
    }

    // Everything written to the last stream NewStream made.
    Bytes Contents()
    {
        if (mode_ == FIO_ARCHIVE) {
            return static_cast<ON_BinaryArchiveBuffer*>(last_)->Bytes();
        }
        std::fflush(static_cast<std::FILE*>(last_));
        Bytes bytes;
        std::FILE* in = std::fopen(lastPath_.c_str(), "rb");
        if (in == nullptr) {
            ADD_FAILURE() << "cannot reopen " << lastPath_;
            return bytes;
        }
        unsigned char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        std::fclose(in);
        return bytes;
    }

private:
    std::string TempPath()
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kestrova_fio_XXXXXX";
        const int fd = mkstemp(pattern.data());
        EXPECT_GE(fd, 0) << "cannot make a temporary file";
        if (fd >= 0) {
            close(fd);
            paths_.push_back(pattern);
        }
        return pattern;
    }

    std::FILE* Open(const std::string& path, const char* how)
    {
        std::FILE* fp = std::fopen(path.c_str(), how);
        EXPECT_NE(fp, nullptr) << "cannot open " << path;
        if (fp != nullptr) {
            files_.push_back(fp);
        }
        return fp;
    }

    int mode_;
    FioModeScope scope_;
    std::vector<std::unique_ptr<ON_BinaryArchiveBuffer>> archives_;
    std::vector<std::FILE*> files_;
    std::vector<std::string> paths_;
    FioHandle last_ = nullptr;
    std::string lastPath_;
};

inline int ModeOf(int mode) { return mode; }

template <typename Case>
int ModeOf(const std::tuple<int, Case>& param)
{
    return std::get<0>(param);
}

// A test run once per stream mode, with the parameter P (a mode, or a mode and a case).
template <typename P>
class StreamTestOn : public ::testing::TestWithParam<P> {
protected:
    StreamTestOn() : media_(ModeOf(this->GetParam())) {}
    int Mode() const { return media_.Mode(); }
    FioHandle NewStream() { return media_.NewStream(); }
    FioHandle StreamHolding(const Bytes& bytes) { return media_.StreamHolding(bytes); }
    Bytes Contents() { return media_.Contents(); }

private:
    StreamMedia media_;
};

// A test run once in each mode.
using StreamTest = StreamTestOn<int>;

// A test run for each mode and each case of a table.
template <typename Case>
class StreamTestWith : public StreamTestOn<std::tuple<int, Case>> {
protected:
    const Case& Param() const { return std::get<1>(this->GetParam()); }
};

inline std::string ModeName(int mode) { return mode == FIO_ARCHIVE ? "Archive" : "Stdio"; }

inline std::string StreamModeName(const ::testing::TestParamInfo<int>& info) { return ModeName(info.param); }

template <typename Case>
std::string StreamCaseName(const ::testing::TestParamInfo<std::tuple<int, Case>>& info)
{
    return ModeName(std::get<0>(info.param)) + std::get<1>(info.param).name;
}

} // namespace kestrova_test
