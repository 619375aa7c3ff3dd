/*
 * Holds a tree of registry keys in memory and converts it to and from REGEDIT4 text. A key keeps
 * its values in order, with an index from folded name to position that each change must keep in
 * step. Writing walks the tree depth first, parents before children. For reading, Lines supplies
 * trimmed lines to Reader, which builds a new tree and throws ReadError at the first fault;
 * HiveRead turns that into a HiveFault. The writer uses hex for strings the reader would refuse in
 * quotes, so the two halves have to change together.
 */
#include "platform/win32/hive_file.h"

#include <cstdio>
#include <unordered_set>

#include "platform/win32/wide_text.h"

// ---- HiveKey ----

HiveKey* HiveKey::FindSubKey(std::wstring_view name) const
{
    auto it = m_subKeys.find(WideFolded(name));
    return it == m_subKeys.end() ? nullptr : it->second.get();
}

// A name already present returns the existing key, which keeps its first spelling. Keys are held
// by unique_ptr, so the reference stays valid when more are added.
HiveKey& HiveKey::AddSubKey(std::wstring_view name)
{
    std::unique_ptr<HiveKey>& slot = m_subKeys[WideFolded(name)];
    if (!slot) slot = std::make_unique<HiveKey>(std::wstring(name));
    return *slot;
}

bool HiveKey::RemoveSubKey(std::wstring_view name) { return m_subKeys.erase(WideFolded(name)) != 0; }

// The pointer leads into m_values, so adding or removing a value may invalidate it.
const HiveValue* HiveKey::FindValue(std::wstring_view name) const
{
    auto it = m_valueIndex.find(WideFolded(name));
    return it == m_valueIndex.end() ? nullptr : &m_values[it->second];
}

// For a name already present, emplace changes nothing and yields the old index, so the value keeps
// its place and first spelling and only type and data are replaced.
void HiveKey::SetValue(std::wstring_view name, DWORD type, std::vector<BYTE> data)
{
    auto [it, added] = m_valueIndex.emplace(WideFolded(name), m_values.size());
    if (added) m_values.push_back(HiveValue{std::wstring(name), type, {}});
    HiveValue& value = m_values[it->second];
    value.type = type;
    value.data = std::move(data);
}

// Unlike SetValue this refuses a name already present, which is how the reader detects repeated
// values. The folded name is made before `name` is moved from.
bool HiveKey::AddValue(std::wstring name, DWORD type, std::vector<BYTE> data)
{
    if (!m_valueIndex.emplace(WideFolded(name), m_values.size()).second) return false;
    m_values.push_back(HiveValue{std::move(name), type, std::move(data)});
    return true;
}

bool HiveKey::RemoveValue(std::wstring_view name)
{
    auto it = m_valueIndex.find(WideFolded(name));
    if (it == m_valueIndex.end()) return false;
    const std::size_t place = it->second;
    m_valueIndex.erase(it);
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(place));
    // Each value behind the gap has moved down by one: after removing place 1 of three, index 2
    // becomes 1. Without this step lookups would return the wrong value.
    for (auto& entry : m_valueIndex)
        if (entry.second > place) --entry.second;
    return true;
}

// ---- Names ----

bool HiveKeyNameValid(std::wstring_view name)
{
    if (name.empty() || name.size() > kHiveMaxKeyName || !WideIsScalarText(name)) return false;
    // A backslash separates the keys of a path, so a name containing one would be read back as two
    // keys.
    for (wchar_t c : name)
        if (c == L'\\' || WideIsControl(c)) return false;
    return true;
}

bool HiveValueNameValid(std::wstring_view name)
{
    // Empty is allowed here, unlike for keys: it is the value written as '@'. Backslashes are
    // allowed too, since value names are quoted and escaped.
    if (name.size() > kHiveMaxValueName || !WideIsScalarText(name)) return false;
    for (wchar_t c : name)
        if (WideIsControl(c)) return false;
    return true;
}

// ---- Writing ----

namespace {

constexpr DWORD kTypeSz = 1;
constexpr DWORD kTypeBinary = 3;
constexpr DWORD kTypeDword = 4;
constexpr char kHexDigits[] = "0123456789abcdef";
// A hex list breaks after the comma that reaches this column, as the usual editors do.
constexpr std::size_t kHexWrapColumn = 76;

void appendQuoted(std::string& out, std::wstring_view text)
{
    out += '"';
    const std::size_t start = out.size();
    AppendUtf8(out, text);
    // The search can go byte by byte, because in UTF-8 the bytes of longer sequences are all 0x80
    // or above and never look like a quote or a backslash. Text with neither character needs no
    // second pass.
    if (out.find_first_of("\\\"", start) != std::string::npos) {
        const std::string plain = out.substr(start);
        out.resize(start);
        for (char c : plain) {
            if (c == '\\' || c == '"') out += '\\';
            out += c;
        }
    }
    out += '"';
}

// The text a REG_SZ holds when its bytes are exactly that text's UTF-16LE.
bool textOfString(const HiveValue& value, std::wstring& text)
{
    if (value.type != kTypeSz || !WideFromUtf16Strict(value.data.data(), value.data.size(), text)) return false;
    // The reader rejects control characters inside quotes, so such a string has to go out as
    // hex(1) instead.
    for (wchar_t c : text)
        if (WideIsControl(c)) return false;
    return true;
}

// A byte and its comma take three columns. A continuation line starts with two spaces, which count
// towards its width, so it breaks after 25 bytes (2 + 75 = 77, the first total to reach 76). Empty
// data adds nothing, which the reader accepts.
void appendHex(std::string& out, std::size_t lineStart, const std::vector<BYTE>& data)
{
    for (std::size_t k = 0; k < data.size(); ++k) {
        out += kHexDigits[data[k] >> 4];
        out += kHexDigits[data[k] & 0xF];
        // No comma follows the last byte; the reader would reject it.
        if (k + 1 == data.size()) break;
        out += ',';
        if (out.size() - lineStart >= kHexWrapColumn) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
    }
}

void appendValue(std::string& out, const HiveValue& value)
{
    const std::size_t lineStart = out.size();
    if (value.name.empty())
        out += '@';
    else
        appendQuoted(out, value.name);
    out += '=';
    std::wstring text;
    if (textOfString(value, text)) {
        appendQuoted(out, text);
    } else if (value.type == kTypeDword && value.data.size() == 4) {
        out += "dword:";
        // Data holds the lowest byte first and the text shows the highest first: 01 02 00 00
        // becomes 00000201. A dword value of any other length is written as hex(4).
        for (int k = 3; k >= 0; --k) {
            out += kHexDigits[value.data[k] >> 4];
            out += kHexDigits[value.data[k] & 0xF];
        }
    } else {
        if (value.type == kTypeBinary) {
            out += "hex:";
        } else {
            // The type is in hex, so 16 becomes "hex(10):". Eight digits at most, with the
            // punctuation and the final null, take 15 of the 16 characters.
            char type[16];
            std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
            out += type;
        }
        appendHex(out, lineStart, value.data);
    }
    out += '\n';
}

// `path` is one buffer for the whole recursion: each child appends its name and the length is
// restored afterwards. A key without values still gets its section, so it survives a round trip.
void appendKey(std::string& out, const HiveKey& key, std::string& path)
{
    out += '[';
    out += path;
    out += "]\n";
    for (const HiveValue& value : key.Values()) appendValue(out, value);
    out += '\n';
    for (const auto& entry : key.SubKeys()) {
        const std::size_t length = path.size();
        path += '\\';
        path += Utf8FromWide(entry.second->Name());
        appendKey(out, *entry.second, path);
        path.resize(length);
    }
}

} // namespace

std::string HiveWrite(const HiveKey& root)
{
    std::string out = "REGEDIT4\n\n";
    std::string path = Utf8FromWide(root.Name());
    appendKey(out, root, path);
    return out;
}

// Stricter than lookup: names must agree in spelling, and values must stand in the same order.
bool HiveEqual(const HiveKey& a, const HiveKey& b)
{
    if (a.Name() != b.Name() || a.Values().size() != b.Values().size() || a.SubKeys().size() != b.SubKeys().size())
        return false;
    for (std::size_t k = 0; k < a.Values().size(); ++k) {
        const HiveValue& x = a.Values()[k];
        const HiveValue& y = b.Values()[k];
        if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
    }
    // The sizes were compared above, so `y` cannot run past its end before `x` does.
    for (auto x = a.SubKeys().begin(), y = b.SubKeys().begin(); x != a.SubKeys().end(); ++x, ++y)
        if (x->first != y->first || !HiveEqual(*x->second, *y->second)) return false;
    return true;
}

// ---- Reading ----

namespace {

// A fault found while reading: the line it is on and what is wrong.
struct ReadError {
    int line;
    std::string message;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The file's lines with leading and trailing blanks (and a CR before the LF) removed.
class Lines {
public:
    explicit Lines(std::string_view text) : m_text(text) {}
    // The next line, false at the end of the text.
    bool Next(std::string_view& line)
    {
        // A line feed at the very end does not start another line. Empty text still yields one
        // empty line, as none has been counted yet, and that line then fails the header check.
        if (m_position > m_text.size() || (m_position == m_text.size() && m_number > 0)) return false;
        std::size_t end = m_text.find('\n', m_position);
        if (end == std::string_view::npos) end = m_text.size();
        line = m_text.substr(m_position, end - m_position);
        m_position = end + 1;
        ++m_number;
        while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        return true;
    }
    int Number() const { return m_number; }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
    int m_number = 0;
};

// Reads a quoted text starting at `text[0] == '"'`; sets `length` to the characters used.
void readQuoted(std::string_view text, int line, std::wstring& out, std::size_t& length)
{
    std::string unescaped;
    bool escapes = false;
    std::size_t k = 1;
    for (;; ++k) {
        if (k >= text.size()) throw ReadError{line, "open quote"};
        const char c = text[k];
        if (c == '"') break;
        if (c == '\\') {
            if (k + 1 >= text.size()) throw ReadError{line, "open quote"};
            const char escaped = text[++k];
            if (escaped != '\\' && escaped != '"') throw ReadError{line, std::string("bad escape \\") + escaped};
            // Until the first escape the input itself is used and nothing is copied. Here k
            // already stands on the escaped character, so k - 2 characters lie between the opening
            // quote and the backslash: for "a\\b" k is 3 and one character, a, is copied.
            if (!escapes) unescaped.assign(text.substr(1, k - 2));
            escapes = true;
            unescaped += escaped;
        } else if (escapes) {
            unescaped += c;
        }
    }
    if (!WideFromUtf8(escapes ? std::string_view(unescaped) : text.substr(1, k - 1), out))
        throw ReadError{line, "text is not UTF-8"};
    for (wchar_t c : out)
        if (WideIsControl(c)) throw ReadError{line, "control character in quoted text"};
    // Both quotes are counted, so `length` is the index of the first character after the closing
    // one.
    length = k + 1;
}

// A hex list gathered over its continuation lines, with the line each part came from.
struct HexList {
    std::string text;
    std::vector<std::pair<std::size_t, int>> starts; // offset in text -> line number

    int LineAt(std::size_t offset) const
    {
        // Picks the last part that starts at or before the offset. `starts` must not be empty;
        // GatherHex records the first part at offset 0.
        int line = starts.front().second;
        for (const auto& start : starts)
            if (start.first <= offset) line = start.second;
        return line;
    }
};

// For "0a,ff" the first comma is at 2, giving 10, and the second byte runs from 3 to the end,
// giving 255. Blanks inside the list fail the two-digit check, and empty text gives no bytes.
std::vector<BYTE> readHexBytes(const HexList& list)
{
    std::vector<BYTE> bytes;
    const std::string& text = list.text;
    std::size_t k = 0;
    while (k < text.size()) {
        std::size_t end = text.find(',', k);
        if (end == std::string::npos) end = text.size();
        if (end - k != 2 || hexValue(text[k]) < 0 || hexValue(text[k + 1]) < 0)
            throw ReadError{list.LineAt(k), "hex byte needs two hex digits"};
        bytes.push_back(static_cast<BYTE>(hexValue(text[k]) * 16 + hexValue(text[k + 1])));
        if (end == text.size()) break;
        k = end + 1;
        // Without this check a trailing comma would end the loop unnoticed. The fault is placed on
        // the comma's line.
        if (k == text.size()) throw ReadError{list.LineAt(end), "hex list ends with a comma"};
    }
    return bytes;
}

class Reader {
public:
    Reader(std::string_view text, std::wstring_view rootName) : m_lines(text), m_rootName(rootName) {}

    std::unique_ptr<HiveKey> Read()
    {
        auto root = std::make_unique<HiveKey>(std::wstring(m_rootName));
        std::string_view line;
        if (!m_lines.Next(line)) throw ReadError{1, "no REGEDIT4 header"};
        // A UTF-8 byte order mark before the header is accepted and skipped.
        if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        if (line != "REGEDIT4") throw ReadError{1, "no REGEDIT4 header"};
        // Stays null until the first key line, so that ReadValueLine can refuse a value that comes
        // before it.
        HiveKey* current = nullptr;
        while (m_lines.Next(line)) {
            if (line.empty() || line.front() == ';') continue;
            if (line.front() == '[')
                current = ReadKeyLine(line, *root);
            else if (line.front() == '"' || line.front() == '@')
                ReadValueLine(line, current);
            else
                throw ReadError{m_lines.Number(), "not a key, a value or a comment"};
        }
        return root;
    }

private:
    HiveKey* ReadKeyLine(std::string_view line, HiveKey& root)
    {
        const int number = m_lines.Number();
        if (line.size() < 2 || line.back() != ']') throw ReadError{number, "key line without closing ]"};
        std::wstring path;
        if (!WideFromUtf8(line.substr(1, line.size() - 2), path)) throw ReadError{number, "key is not UTF-8"};
        // npos when the line names only the root; substr then takes the whole path and the loop
        // below is skipped.
        std::size_t end = path.find(L'\\');
        if (WideCompareNoCase(path.substr(0, end), m_rootName) != 0)
            throw ReadError{number, "key outside " + Utf8FromWide(m_rootName)};
        HiveKey* key = &root;
        std::size_t depth = 0;
        while (end != std::wstring::npos) {
            const std::size_t start = end + 1;
            end = path.find(L'\\', start);
            const std::wstring_view name =
                std::wstring_view(path).substr(start, end == std::wstring::npos ? end : end - start);
            // A trailing or doubled backslash leaves an empty name, which is rejected here.
            if (!HiveKeyNameValid(name)) throw ReadError{number, "bad key name"};
            if (++depth > kHiveMaxDepth) throw ReadError{number, "key nested too deep"};
            key = &key->AddSubKey(name);
        }
        // Parents made on the way to a deeper key are not entered, so [A\B\C] may come before
        // [A\B]. Only a second section for the same key is a fault, also when it is spelled in
        // another case that folds to the same name.
        if (!m_declared.insert(key).second) throw ReadError{number, "repeated key"};
        return key;
    }

    void ReadValueLine(std::string_view line, HiveKey* key)
    {
        const int number = m_lines.Number();
        if (key == nullptr) throw ReadError{number, "value before a key"};
        std::wstring name;
        // The length of '@', which stands for the empty name; readQuoted replaces it for a quoted
        // one. A key with both "" and @ therefore fails as a repeated name.
        std::size_t used = 1;
        if (line.front() == '"') {
            readQuoted(line, number, name, used);
            if (name.size() > kHiveMaxValueName) throw ReadError{number, "value name too long"};
        }
        if (used >= line.size() || line[used] != '=') throw ReadError{number, "no = after the value name"};
        DWORD type;
        std::vector<BYTE> bytes;
        std::string_view data = line.substr(used + 1);
        if (!data.empty() && data.front() == '"') {
            std::wstring text;
            readQuoted(data, number, text, used);
            if (used != data.size()) throw ReadError{number, "text after the closing quote"};
            type = kTypeSz;
            AppendUtf16(text, bytes);
        } else if (data.substr(0, 6) == "dword:") {
            data.remove_prefix(6);
            // Exactly eight digits fill the 32 bits of `v`, so the loop cannot overflow it.
            if (data.size() != 8) throw ReadError{number, "dword needs eight hex digits"};
            std::uint32_t v = 0;
            for (char c : data) {
                if (hexValue(c) < 0) throw ReadError{number, "dword needs eight hex digits"};
                v = v * 16 + static_cast<std::uint32_t>(hexValue(c));
            }
            type = kTypeDword;
            // Stored lowest byte first, the order appendValue expects: 00000201 becomes 01 02 00
            // 00.
            bytes = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                     static_cast<BYTE>(v >> 24)};
        } else if (data.substr(0, 3) == "hex") {
            type = ReadHexType(data, number);
            bytes = readHexBytes(GatherHex(data, number));
        } else {
            throw ReadError{number, "unknown value form"};
        }
        if (!key->AddValue(std::move(name), type, std::move(bytes))) throw ReadError{number, "repeated value name"};
    }

    // Reads "hex:" or "hex(N):" off the front of `data`; the type it names.
    static DWORD ReadHexType(std::string_view& data, int number)
    {
        data.remove_prefix(3);
        DWORD type = kTypeBinary;
        if (!data.empty() && data.front() == '(') {
            const std::size_t close = data.find(')');
            // The bracket opens at 0, so a closing one at 2 to 9 leaves one to eight digits: at
            // least one, and no more than a DWORD holds.
            if (close == std::string_view::npos || close < 2 || close > 9) throw ReadError{number, "bad hex(type)"};
            type = 0;
            for (char c : data.substr(1, close - 1)) {
                if (hexValue(c) < 0) throw ReadError{number, "bad hex(type)"};
                type = type * 16 + static_cast<DWORD>(hexValue(c));
            }
            data.remove_prefix(close + 1);
        }
        if (data.empty() || data.front() != ':') throw ReadError{number, "no : after hex"};
        data.remove_prefix(1);
        return type;
    }

    // The hex list starting with `first`, joined with its continuation lines.
    HexList GatherHex(std::string_view first, int number)
    {
        // Lines has already trimmed each part, so the indent of continuation lines is gone and the
        // bytes join without gaps. Each part's offset is recorded before its text is added, so
        // LineAt can name the line of a bad byte.
        HexList list;
        std::string_view part = first;
        for (;;) {
            list.starts.emplace_back(list.text.size(), number);
            const bool continued = !part.empty() && part.back() == '\\';
            if (continued) part.remove_suffix(1);
            list.text += part;
            if (!continued) return list;
            if (!m_lines.Next(part)) throw ReadError{number, "hex list continued past the end of the file"};
            number = m_lines.Number();
        }
    }

    Lines m_lines;
    std::wstring_view m_rootName;
    std::unordered_set<const HiveKey*> m_declared; // keys that had their own section
};

} // namespace

bool HiveRead(std::string_view text, std::wstring_view rootName, std::unique_ptr<HiveKey>& root, HiveFault& fault)
{
    if (text.size() > kHiveMaxBytes) {
        fault = HiveFault{0, "larger than 1 MiB"};
        return false;
    }
    try {
        Reader reader(text, rootName);
        // Assigned only once the whole text has been read, so after a fault `root` still holds
        // what the caller passed in.
        root = reader.Read();
        return true;
    } catch (const ReadError& error) {
        fault = HiveFault{error.line, error.message};
        return false;
    }
}
