#pragma once
// A registry of its own for a test: a fresh temporary folder named by
// KESTROVA_REGISTRY while the object lives, removed with everything in it
// afterwards. Child processes started meanwhile inherit it. The folder is in
// memory (/dev/shm) where there is such a place: every registry change syncs
// its file, which on a disk costs milliseconds that tests need not spend.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

namespace kestrova_test {

class RegistryFolder {
public:
    RegistryFolder()
    {
        const char* previous = std::getenv("KESTROVA_REGISTRY");
        m_hadPrevious = previous != nullptr;
        if (m_hadPrevious) m_previous = previous;
        for (const std::filesystem::path& base :
             {std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path()}) {
            std::string pattern = (base / "kestrova-registry-XXXXXX").string();
            if (mkdtemp(pattern.data()) != nullptr) {
                m_path = pattern;
                break;
            }
        }
        setenv("KESTROVA_REGISTRY", m_path.c_str(), 1);
    }
    ~RegistryFolder()
    {
        if (m_hadPrevious)
            setenv("KESTROVA_REGISTRY", m_previous.c_str(), 1);
        else
            unsetenv("KESTROVA_REGISTRY");
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    RegistryFolder(const RegistryFolder&) = delete;
    RegistryFolder& operator=(const RegistryFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The file of a hive, by its root's name.
    std::string Hive(const std::string& root = "HKEY_LOCAL_MACHINE") const { return m_path + "/" + root + ".reg"; }
    // The names of the files in the folder, sorted.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// The bytes of a file; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes as the whole file.
inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace kestrova_test
