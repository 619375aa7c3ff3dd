#pragma once
// Window pictures read as a user reads them: tesseract through tests/tools/ocr_words.py (each picture scaled up
// three times, several read at once), and the words a dialog should show taken from its texts.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova_test {

inline std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Adds the words of four or more letters of a control's text, lower-cased, '&' prefixes taken out.
inline void AddLongWords(const std::string& text, std::set<std::string>* words)
{
    std::string word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (c == '&') continue;
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        if (word.size() >= 4) words->insert(LowerCase(word));
        word.clear();
    }
}

// What OCR read, as tokens: each word lower-cased with the punctuation round it taken off, and its runs of
// letters on their own (OCR may join a word to a neighbour's punctuation).
inline std::set<std::string> OcrTokens(const std::string& text)
{
    std::set<std::string> tokens;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        const std::size_t first = word.find_first_not_of("([{'\":;,|");
        const std::size_t last = word.find_last_not_of(")]}'\":;,.|!?");
        if (first != std::string::npos && last != std::string::npos && last >= first)
            tokens.insert(LowerCase(word.substr(first, last - first + 1)));
        std::string letters;
        for (char c : word + " ") {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            } else if (!letters.empty()) {
                tokens.insert(letters);
                letters.clear();
            }
        }
    }
    return tokens;
}

// Reads the pictures with OCR, all in one run of the tool: what it read of each, by path; false with the tool's
// message in `error` when it failed.
inline bool OcrRead(const std::vector<std::filesystem::path>& pictures, std::map<std::string, std::string>* texts,
                    std::string* error)
{
    std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/ocr_words.py";
    for (const std::filesystem::path& picture : pictures) command += " \"" + picture.string() + "\"";
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *error = "cannot run " + command;
        return false;
    }
    std::string output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    if (pclose(pipe) != 0) {
        *error = output;
        return false;
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) (*texts)[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return true;
}

// The words of `expected` OCR did not read.
inline std::vector<std::string> MissingWords(const std::set<std::string>& expected, const std::set<std::string>& read)
{
    std::vector<std::string> missing;
    for (const std::string& word : expected)
        if (read.count(word) == 0) missing.push_back(word);
    return missing;
}

} // namespace kestrova_test
