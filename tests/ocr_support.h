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
#include <string_view>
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

// A word as OCR can tell it at a dialog's 8 points, lower-cased: the thin upright glyphs it confuses and merges
// (i, l, t, f, j, 1 and the bars) taken as one, each run of them as one, and the digit 0 as the letter o. So
// "Filter" and OCR's "Fitter", or "Item" and "tem", are the same word, while a word cut short ("Closec" for
// "Closed") is not.
inline std::string OcrFold(const std::string& word)
{
    std::string folded;
    for (char raw : word) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
        const bool thin = std::string_view("iltfj1|!").find(c) != std::string_view::npos;
        if (thin) {
            if (folded.empty() || folded.back() != '|') folded += '|';
            continue;
        }
        folded += c == '0' ? 'o' : c;
    }
    return folded;
}

// The words of a control's text as it shows (runs of letters of at least two, a '&' prefix taken out, "&&" an
// ampersand) folded as OcrFold does.
inline std::vector<std::string> FoldedWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (c == '&' && i + 1 < text.size() && text[i + 1] == '&') {
            ++i;
            c = ' ';
        } else if (c == '&') {
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        if (word.size() >= 2) words.push_back(OcrFold(word));
        word.clear();
    }
    return words;
}

// What OCR read, as folded tokens: each word with the punctuation round it taken off, and its runs of letters on
// their own.
inline std::set<std::string> FoldedOcrTokens(const std::string& text)
{
    std::set<std::string> folded;
    for (const std::string& token : OcrTokens(text)) folded.insert(OcrFold(token));
    return folded;
}

// What OCR read as one folded stream: each word's letters and digits, folded as OcrFold does, one after the
// other without the spaces OCR may put in or leave out.
inline std::string FoldedOcrStream(const std::string& text)
{
    std::string letters;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) letters += c;
    return OcrFold(letters);
}

// Whether the words stand in the stream in their order (other text may come between them, as OCR reads a
// wrapped label's lines among its neighbours').
inline bool ReadInOrder(const std::string& stream, const std::vector<std::string>& words)
{
    std::size_t at = 0;
    for (const std::string& word : words) {
        at = stream.find(word, at);
        if (at == std::string::npos) return false;
        // A word that ends in a thin glyph shares that fold with a next word that starts with one.
        at += word.size() - (!word.empty() && word.back() == '|' ? 1 : 0);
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
