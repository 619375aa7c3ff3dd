/*
 * Turns a module's resource tables into line-based UTF-8 text and back. WriteLanguageLibrary runs
 * one Put function per kind of resource and delivers the text only when they have all succeeded.
 * ReadLanguageLibrary cuts its input into lines, Tokenize splits a line into tokens, and Reader
 * stores what they say in LanguageLibrary::Tables, with m_block remembering the open block between
 * lines. Finish and then Link must follow the last line, because Link sets the pointers between
 * tables once these have stopped growing. Both halves share the header, the nesting limit and the
 * word order of the lines, so a format change touches both.
 */
#include "resources/language_library.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <limits>
#include <set>
#include <vector>

#include "platform/win32/menu.h"
#include "platform/win32/wide_text.h"

namespace {

// The reader compares the first line with this exactly, so a changed header makes it refuse files
// that carry the present one.
constexpr std::string_view header = "KESTROVA LANGUAGE LIBRARY 1";
// Pop-ups nest no deeper than this: a menu bar and a few levels are all a menu needs.
constexpr int menuDepthLimit = 32;
// Bytes of a bitmap on one line of the file.
constexpr std::size_t hexBytesPerLine = 64;
// The state bits an item may carry beside MF_POPUP and MF_SEPARATOR. PutMenu refuses other bits,
// since the format has no word for them and they would be lost.
constexpr UINT menuStates = MF_GRAYED | MF_DISABLED | MF_CHECKED;

// ---- Writing ----

void PutNumber(std::string& out, long long value) { out += std::to_string(value); }

// Pads to eight digits, so 0x50 is written as 0x00000050. LineTokens::Hex reads that form and
// shorter ones.
void PutHex32(std::string& out, DWORD value)
{
    // "0x", eight digits and the terminating zero need 11 bytes.
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
    out += buffer;
}

// A text in quotes with its escapes; false for a character that is no scalar value.
bool PutText(std::string& out, std::wstring_view text)
{
    // Checked before the opening quote is written, so a refused text leaves `out` as it was.
    if (!WideIsScalarText(text)) return false;
    out += '"';
    for (wchar_t c : text) {
        switch (c) {
        // Left bare, a quote would end the text early in Tokenize, and a backslash would swallow
        // the character after it as an escape.
        case L'"': out += "\\\""; break;
        case L'\\': out += "\\\\"; break;
        case L'\n': out += "\\n"; break;
        case L'\r': out += "\\r"; break;
        case L'\t': out += "\\t"; break;
        default:
            if (WideIsControl(c)) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
                out += buffer;
            } else {
                AppendUtf8(out, std::wstring_view(&c, 1));
            }
        }
    }
    out += '"';
    return true;
}

// A null pointer becomes the bare word none and an empty string becomes "", so the reader can tell
// them apart. A text that happens to read none stands in quotes and is not confused with either.
bool PutOptionalText(std::string& out, LPCWSTR text)
{
    if (text == nullptr) {
        out += "none";
        return true;
    }
    return PutText(out, text);
}

// True when `count` entries can be read at `entries`.
template <typename Entry>
bool Counted(const Entry* entries, int count)
{
    // A count of zero passes even with a null pointer, and a negative count fails whatever the
    // pointer is.
    return count == 0 || (count > 0 && entries != nullptr);
}

// On failure `out` may already hold part of the table. That does no harm, because
// WriteLanguageLibrary then drops its whole buffer; the other Put functions that can fail rely on
// the same.
bool PutStrings(std::string& out, const ResourceModule& module)
{
    if (!Counted(module.strings, module.count)) return false;
    for (int i = 0; i < module.count; ++i) {
        const ResourceString& entry = module.strings[i];
        if (entry.text == nullptr) return false;
        out += "string ";
        PutNumber(out, entry.id);
        out += ' ';
        if (!PutText(out, entry.text)) return false;
        out += '\n';
    }
    return true;
}

// Each word brings its own leading blank, so the states can follow an item, a separator or a
// pop-up directly. MenuLine accepts them in any order.
void PutStates(std::string& out, UINT flags)
{
    if (flags & MF_GRAYED) out += " grayed";
    if (flags & MF_DISABLED) out += " disabled";
    if (flags & MF_CHECKED) out += " checked";
}

// One menu, the items of each pop-up indented under it up to its "end". An item's depth is at most one more than
// the item before it, and only after a pop-up.
bool PutMenu(std::string& out, const ResourceMenu& menu)
{
    if (!Counted(menu.items, menu.itemCount)) return false;
    out += "menu ";
    PutNumber(out, menu.id);
    out += '\n';
    // The levels open: the menu's own, then one for each pop-up whose items are being written.
    std::size_t open = 1;
    for (int i = 0; i < menu.itemCount; ++i) {
        const ResourceMenuItem& item = menu.items[i];
        // An item at depth d needs d + 1 open levels. At the start, with one level open, only
        // depth 0 passes; right after a pop-up, with two open, depth 1 passes as well.
        if ((item.flags & ~(MF_POPUP | MF_SEPARATOR | menuStates)) != 0 || item.depth + 1u > open) return false;
        // Closes the pop-ups this item is no longer inside. With three levels open, an item at
        // depth 0 writes "end" indented by 4 and then by 2, which leaves one level open. Counting
        // down first lines each "end" up with its "popup".
        while (open > item.depth + 1u) {
            --open;
            out.append(2 * open, ' ');
            out += "end\n";
        }
        out.append(2 * open, ' ');
        if (item.flags & MF_POPUP) {
            // A popup line has no place for an id, so a pop-up that carries one is refused rather
            // than written without it.
            if ((item.flags & MF_SEPARATOR) || item.id != 0 || item.text == nullptr) return false;
            // `open` may reach the limit but not pass it. MenuLine applies the same limit to
            // m_menuLevels, so the two must change together.
            if (open >= static_cast<std::size_t>(menuDepthLimit)) return false;
            out += "popup ";
            if (!PutText(out, item.text)) return false;
            ++open;
        } else if (item.flags & MF_SEPARATOR) {
            // A separator line holds nothing but its states, so an id or a text could not be read
            // back.
            if (item.id != 0 || item.text != nullptr) return false;
            out += "separator";
        } else {
            if (item.text == nullptr) return false;
            out += "item ";
            PutNumber(out, item.id);
            out += ' ';
            if (!PutText(out, item.text)) return false;
        }
        PutStates(out, item.flags);
        out += '\n';
    }
    // Closes the pop-ups still open and last the menu itself, whose "end" is not indented. A menu
    // without items still gets that one "end".
    while (open > 0) {
        --open;
        out.append(2 * open, ' ');
        out += "end\n";
    }
    return true;
}

// Used for a dialog and for its controls alike. TopLevel and DialogLine expect exactly this order:
// style, exstyle, position, size.
void PutPlace(std::string& out, DWORD style, DWORD exStyle, short x, short y, short cx, short cy)
{
    out += " style ";
    PutHex32(out, style);
    out += " exstyle ";
    PutHex32(out, exStyle);
    out += " at ";
    PutNumber(out, x);
    out += ' ';
    PutNumber(out, y);
    out += " size ";
    PutNumber(out, cx);
    out += ' ';
    PutNumber(out, cy);
}

// The number of controls is not written; the reader gets it by counting the control lines up to
// "end".
bool PutDialog(std::string& out, const DialogTemplate& dialog)
{
    if (!Counted(dialog.items, dialog.itemCount)) return false;
    out += "dialog ";
    PutNumber(out, dialog.id);
    out += " caption ";
    if (!PutOptionalText(out, dialog.caption)) return false;
    out += " class ";
    if (!PutOptionalText(out, dialog.className)) return false;
    PutPlace(out, dialog.style, dialog.exStyle, dialog.x, dialog.y, dialog.cx, dialog.cy);
    out += '\n';
    for (int i = 0; i < dialog.itemCount; ++i) {
        const DialogItemTemplate& item = dialog.items[i];
        out += "  control ";
        PutNumber(out, item.id);
        out += " class ";
        if (!PutOptionalText(out, item.className)) return false;
        out += " text ";
        if (!PutOptionalText(out, item.text)) return false;
        PutPlace(out, item.style, item.exStyle, item.x, item.y, item.cx, item.cy);
        out += '\n';
    }
    out += "end\n";
    return true;
}

// A tool bar is a single line without an "end". Its items fill the rest of the line, and the
// reader counts them.
bool PutToolBar(std::string& out, const ResourceToolBar& bar)
{
    if (!Counted(bar.items, bar.itemCount)) return false;
    out += "toolbar ";
    PutNumber(out, bar.id);
    out += " size ";
    PutNumber(out, bar.width);
    out += ' ';
    PutNumber(out, bar.height);
    out += " items";
    for (int i = 0; i < bar.itemCount; ++i) {
        out += ' ';
        PutNumber(out, bar.items[i]);
    }
    out += '\n';
    return true;
}

// Cannot report a failure, so the caller has to make sure beforehand that `bytes` is not null when
// `size` is above zero.
void PutBitmap(std::string& out, const ResourceBitmap& bitmap)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "bitmap ";
    PutNumber(out, bitmap.id);
    out += " bytes ";
    PutNumber(out, bitmap.size);
    out += '\n';
    // A bitmap of 100 bytes gives one line of 64 bytes, which is 128 digits, and one of 36 bytes,
    // which is 72 digits. An empty bitmap gives no data lines.
    for (DWORD at = 0; at < bitmap.size; at += hexBytesPerLine) {
        out += "  ";
        const DWORD end = std::min<DWORD>(bitmap.size, at + hexBytesPerLine);
        for (DWORD i = at; i < end; ++i) {
            // High half first, so the byte 0x3C is written as 3C; BitmapLine puts the pairs
            // together in the same order.
            out += digits[bitmap.bytes[i] >> 4];
            out += digits[bitmap.bytes[i] & 15];
        }
        out += '\n';
    }
    out += "end\n";
}

// Accepts a cursor only when each row is a zero-terminated string of exactly `width` ASCII
// characters, which is what CursorLine demands of a row.
bool PutCursor(std::string& out, const ResourceCursor& cursor)
{
    if (cursor.height > 0 && cursor.rows == nullptr) return false;
    out += "cursor ";
    PutNumber(out, cursor.id);
    out += " size ";
    PutNumber(out, cursor.width);
    out += ' ';
    PutNumber(out, cursor.height);
    out += " hot ";
    PutNumber(out, cursor.hotX);
    out += ' ';
    PutNumber(out, cursor.hotY);
    out += '\n';
    for (int row = 0; row < cursor.height; ++row) {
        const char* text = cursor.rows[row];
        if (text == nullptr) return false;
        std::wstring wide;
        for (int x = 0; x < cursor.width; ++x) {
            // Looking for the zero at each step keeps the loop from reading beyond the end of a
            // row that is too short.
            if (text[x] == '\0' || static_cast<unsigned char>(text[x]) >= 0x80) return false;
            wide += static_cast<wchar_t>(text[x]);
        }
        if (text[cursor.width] != '\0') return false;
        out += "  ";
        // The row is plain ASCII by now, which gives PutText no cause to refuse it. Quotes and
        // backslashes in it are still escaped.
        PutText(out, wide);
        out += '\n';
    }
    out += "end\n";
    return true;
}

// One table: its entries, then a blank line; nothing for an empty table.
template <typename Entry, typename Put>
bool PutTable(std::string& out, const Entry* entries, int count, Put put)
{
    if (!Counted(entries, count)) return false;
    for (int i = 0; i < count; ++i)
        if (!put(out, entries[i])) return false;
    if (count > 0) out += '\n';
    return true;
}

} // namespace

// Appends to `text` only when the whole module could be written; on false `text` is unchanged.
bool WriteLanguageLibrary(const ResourceModule& module, std::string& text)
{
    std::string out(header);
    out += "\n\n";
    bool written = PutStrings(out, module);
    // The strings do not go through PutTable, so the blank line after them is added here.
    if (written && module.count > 0) out += '\n';
    // The chain stops at the first table that cannot be written. The order of the tables is fixed
    // here, but the reader takes resources in any order.
    written = written && PutTable(out, module.menus, module.menuCount, PutMenu) &&
              PutTable(out, module.dialogs, module.dialogCount, PutDialog) &&
              PutTable(out, module.dialogNames, module.dialogNameCount,
                       [](std::string& o, const ResourceDialogName& name) {
                           // The name comes before the id here, unlike on the string line, and
                           // TopLevel reads it that way round.
                           if (name.name == nullptr) return false;
                           o += "dialogname ";
                           if (!PutText(o, name.name)) return false;
                           o += ' ';
                           PutNumber(o, name.id);
                           o += '\n';
                           return true;
                       }) &&
              PutTable(out, module.toolBars, module.toolBarCount, PutToolBar) &&
              PutTable(out, module.bitmaps, module.bitmapCount,
                       [](std::string& o, const ResourceBitmap& bitmap) {
                           // PutBitmap reads `bytes` unchecked, so the null test has to come
                           // first.
                           if (bitmap.size > 0 && bitmap.bytes == nullptr) return false;
                           PutBitmap(o, bitmap);
                           return true;
                       }) &&
              PutTable(out, module.cursors, module.cursorCount, PutCursor);
    if (!written) return false;
    // The blank line after the last table ends nothing.
    while (out.size() > header.size() + 1 && out.ends_with("\n\n")) out.pop_back();
    text += out;
    return true;
}

// ---- Reading ----

struct LanguageLibrary::Tables {
    // A deque leaves its elements in place when one is added at the back, so the pointers from
    // c_str() stay valid. In a vector, growth would move the strings, and the characters of a
    // short one may lie inside the string object itself.
    std::deque<std::wstring> texts; // every text the tables point at
    std::deque<std::string> rows;   // every cursor row
    std::vector<ResourceString> strings;
    std::vector<ResourceMenu> menus;
    // List i belongs to menus[i]. Each header line adds one entry to both containers, and Link
    // pairs them by index; dialogs, tool bars, bitmaps and cursors work the same way.
    std::deque<std::vector<ResourceMenuItem>> menuItems; // one list per menu
    std::vector<DialogTemplate> dialogs;
    std::deque<std::vector<DialogItemTemplate>> dialogItems; // one list per dialog
    std::vector<ResourceDialogName> dialogNames;
    std::vector<ResourceToolBar> toolBars;
    std::deque<std::vector<WORD>> toolBarItems; // one list per tool bar
    std::vector<ResourceBitmap> bitmaps;
    std::deque<std::vector<BYTE>> bitmapBytes; // one per bitmap
    std::vector<ResourceCursor> cursors;
    std::deque<std::vector<const char*>> cursorRows; // one list per cursor
    // Points at no tables until Link fills it in.
    ResourceModule module{nullptr, 0};
};

LanguageLibrary::LanguageLibrary() : m_tables(std::make_unique<Tables>()) {}

// Defined here because deleting m_tables needs Tables to be a complete type.
LanguageLibrary::~LanguageLibrary() = default;

// The handle is the address of a member of m_tables, so it must not be used after the library is
// destroyed.
HINSTANCE LanguageLibrary::Module() const { return &m_tables->module; }

namespace {

// A word, or a text in quotes (`quoted`).
struct Token {
    // Decides which of the other two fields is filled: `text` when true, `word` when false. It
    // also keeps the bare word none apart from the text "none".
    bool quoted = false;
    std::string word;
    std::wstring text;
};

// Appends the code point's UTF-8 bytes.
void AppendCodePoint(std::string& out, char32_t c)
{
    // Tokenize passes the value of four hexadecimal digits, at most 0xFFFF, so the cast loses
    // nothing.
    const wchar_t wide = static_cast<wchar_t>(c);
    AppendUtf8(out, std::wstring_view(&wide, 1));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns 0 to 15 for a digit in either case, and -1 for other characters, which the callers must
// test before they use the result.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a line into words and quoted texts; false with the fault in `reason`.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& reason)
{
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at == line.size()) return true;
        Token token;
        // A bare word ends at a blank or at a quote, so 5"Open" gives the word 5 and the text
        // Open. After a closing quote a blank is required, so "Open"5 is refused below.
        if (line[at] != '"') {
            const std::size_t start = at;
            while (at < line.size() && !IsBlank(line[at]) && line[at] != '"') ++at;
            token.word.assign(line.substr(start, at - start));
            tokens.push_back(std::move(token));
            continue;
        }
        token.quoted = true;
        // Raw bytes and decoded escapes are gathered as UTF-8 and converted together at the end,
        // so the bytes of one character are not split up.
        std::string bytes;
        ++at;
        for (;;) {
            // A text cannot continue on the next line; a line break inside it has to be written as
            // \n.
            if (at == line.size()) {
                reason = "a text without its closing quote";
                return false;
            }
            const char c = line[at++];
            if (c == '"') break;
            // Bytes from 0x80 up pass here and are judged by WideFromUtf8 once the text is
            // complete.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                reason = "a control character in a text (write it as an escape)";
                return false;
            }
            if (c != '\\') {
                bytes += c;
                continue;
            }
            // A backslash at the very end of the line yields '\0', which ends in the default case
            // as an unknown escape instead of reading past the line.
            const char e = at < line.size() ? line[at++] : '\0';
            switch (e) {
            case '"': bytes += '"'; break;
            case '\\': bytes += '\\'; break;
            case 'n': bytes += '\n'; break;
            case 'r': bytes += '\r'; break;
            case 't': bytes += '\t'; break;
            case 'u': {
                char32_t value = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = at < line.size() ? HexValue(line[at]) : -1;
                    if (digit < 0) {
                        reason = "\\u needs four hexadecimal digits";
                        return false;
                    }
                    value = value * 16 + static_cast<char32_t>(digit);
                    ++at;
                }
                // A zero would cut the text short, since the tables hold it as a zero-terminated
                // string. Surrogates are refused even in pairs, so a character above 0xFFFF has to
                // stand in the file as plain UTF-8.
                if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
                    reason = "\\u names no character a text can hold";
                    return false;
                }
                AppendCodePoint(bytes, value);
                break;
            }
            default: reason = "an unknown escape in a text"; return false;
            }
        }
        if (at < line.size() && !IsBlank(line[at])) {
            reason = "a text runs into the next word";
            return false;
        }
        if (!WideFromUtf8(bytes, token.text)) {
            reason = "a text that is not UTF-8";
            return false;
        }
        tokens.push_back(std::move(token));
    }
}

// The tokens of one line, taken from the front.
class LineTokens {
public:
    // Keeps references only, so the tokens and the reason must outlive this object; Read creates
    // one for each line.
    LineTokens(std::vector<Token>& tokens, std::string& reason) : m_tokens(tokens), m_reason(reason) {}

    bool AtEnd() const { return m_next == m_tokens.size(); }
    bool Fail(std::string reason)
    {
        // The first fault found on a line is kept and later ones are dropped. The result is false
        // so that callers can return the call directly.
        if (m_reason.empty()) m_reason = std::move(reason);
        return false;
    }
    // The next token when it is `word`.
    bool Word(std::string_view word)
    {
        // A quoted token does not match, even when its text equals the keyword. A mismatch is
        // recorded as a fault, so code that merely wants to look ahead must use PeekWord.
        if (!AtEnd() && !m_tokens[m_next].quoted && m_tokens[m_next].word == word) {
            ++m_next;
            return true;
        }
        return Fail("'" + std::string(word) + "' expected");
    }
    bool PeekWord(std::string_view word) const
    {
        return !AtEnd() && !m_tokens[m_next].quoted && m_tokens[m_next].word == word;
    }
    // A decimal number in [low, high].
    bool Number(long long low, long long high, long long& value)
    {
        if (AtEnd() || m_tokens[m_next].quoted) return Fail("a number expected");
        const std::string& word = m_tokens[m_next].word;
        const char* first = word.data();
        const char* last = first + word.size();
        // The conversion has to use up the whole word: 12a stops at the a and is refused. A value
        // too large for long long comes back as a fault too.
        const auto [end, fault] = std::from_chars(first, last, value);
        if (fault != std::errc() || end != last || word.empty() || word[0] == '+')
            return Fail("'" + word + "' is no number");
        if (value < low || value > high) return Fail("'" + word + "' is out of range");
        ++m_next;
        return true;
    }
    template <typename T>
    bool Number(T& value)
    {
        // The limits of the target type are the bounds, so 65536 for a WORD or -1 for a UINT is
        // refused instead of wrapping round. The target is written only after a successful read.
        long long read = 0;
        if (!Number(static_cast<long long>(std::numeric_limits<T>::min()),
                    static_cast<long long>(std::numeric_limits<T>::max()), read))
            return false;
        value = static_cast<T>(read);
        return true;
    }
    // "0x" and one to eight hexadecimal digits.
    bool Hex(DWORD& value)
    {
        if (AtEnd() || m_tokens[m_next].quoted) return Fail("a hexadecimal number expected");
        const std::string& word = m_tokens[m_next].word;
        // Ten characters leave at most eight digits, which fit the 32 bits of a DWORD, so the sum
        // below cannot overflow. The x must be lower case; the digits may be either.
        if (word.size() < 3 || word.size() > 10 || word[0] != '0' || word[1] != 'x')
            return Fail("'" + word + "' is no hexadecimal number 0x...");
        DWORD read = 0;
        for (std::size_t i = 2; i < word.size(); ++i) {
            const int digit = HexValue(word[i]);
            if (digit < 0) return Fail("'" + word + "' is no hexadecimal number 0x...");
            read = read * 16 + static_cast<DWORD>(digit);
        }
        value = read;
        ++m_next;
        return true;
    }
    // A quoted text.
    bool Text(std::wstring& text)
    {
        if (AtEnd() || !m_tokens[m_next].quoted) return Fail("a text in quotes expected");
        text = m_tokens[m_next++].text;
        return true;
    }
    // A quoted text, or `none` (`present` false).
    bool OptionalText(std::wstring& text, bool& present)
    {
        // Callers store a null pointer when `present` is false. The text is then left as it was.
        present = !PeekWord("none");
        if (!present) return Word("none");
        return Text(text);
    }
    // The line holds nothing more.
    bool End()
    {
        if (AtEnd()) return true;
        const Token& extra = m_tokens[m_next];
        return Fail("unexpected " + (extra.quoted ? std::string("text") : "'" + extra.word + "'") + " at the end");
    }

private:
    std::vector<Token>& m_tokens;
    std::string& m_reason;
    std::size_t m_next = 0;
};

// The reader: one call of Read per line of the file, then Finish and Link.
class Reader {
public:
    explicit Reader(LanguageLibrary::Tables& tables) : m_tables(tables) {}

    // The tokens must not be empty, since the first one is read at once. ReadLanguageLibrary
    // ensures this by skipping blank lines, and it stops at the first false.
    bool Read(int number, std::vector<Token>& tokens, std::string& reason);
    // Checks that no block is left open; on failure the opening line is in `line`.
    bool Finish(int& line, std::string& reason);
    void Link();

private:
    // Blocks do not nest in one another. Pop-ups inside a menu are counted by m_menuLevels
    // instead.
    enum class Block { none, menu, dialog, bitmap, cursor };

    bool TopLevel(LineTokens& line, const std::string& keyword, int number);
    bool MenuLine(LineTokens& line, const std::string& keyword);
    bool DialogLine(LineTokens& line, const std::string& keyword);
    bool BitmapLine(LineTokens& line, const Token& first);
    bool CursorLine(LineTokens& line, const Token& first);
    // Stores the text in the tables and returns a pointer that stays valid as long as they live.
    LPCWSTR Keep(std::wstring text)
    {
        m_tables.texts.push_back(std::move(text));
        return m_tables.texts.back().c_str();
    }
    // False, with the fault, when `id` is already in `ids`.
    static bool Unique(std::set<UINT>& ids, UINT id, LineTokens& line, const char* what)
    {
        if (ids.insert(id).second) return true;
        return line.Fail(std::string("a second ") + what + " " + std::to_string(id));
    }

    LanguageLibrary::Tables& m_tables;
    Block m_block = Block::none;
    // The line that opened the current block, which Finish reports when the block is never ended.
    int m_blockLine = 0;
    std::size_t m_remaining = 0; // bytes of input after the current line: a bound on what a bitmap may declare
    std::set<UINT> m_stringIds, m_menuIds, m_dialogIds, m_toolBarIds, m_bitmapIds, m_cursorIds;
    std::vector<std::wstring> m_dialogNames;
    // The levels open in the menu being read: its own, and one for each pop-up not yet ended.
    int m_menuLevels = 0;

public:
    void SetRemaining(std::size_t remaining) { m_remaining = remaining; }
};

bool Reader::Read(int number, std::vector<Token>& tokens, std::string& reason)
{
    LineTokens line(tokens, reason);
    const Token& first = tokens.front();
    // These two come first because their lines start with data instead of a keyword: a bitmap line
    // with digits, a cursor line with a quoted row.
    switch (m_block) {
    case Block::bitmap: return BitmapLine(line, first);
    case Block::cursor: return CursorLine(line, first);
    default: break;
    }
    if (first.quoted) return line.Fail("a line starts with a keyword, not a text");
    const std::string keyword = first.word;
    // Steps over the keyword. It cannot fail, because the token is compared with its own word.
    line.Word(keyword);
    switch (m_block) {
    case Block::menu: return MenuLine(line, keyword);
    case Block::dialog: return DialogLine(line, keyword);
    default: return TopLevel(line, keyword, number);
    }
}

// One-line resources are complete on return. A menu, dialog, bitmap or cursor line stores the
// header with an empty list beside it and sets m_block, so that the following lines go to that
// block's function. The checks for a repeated id come last, after the rest of the line has been
// accepted.
bool Reader::TopLevel(LineTokens& line, const std::string& keyword, int number)
{
    UINT id = 0;
    if (keyword == "string") {
        std::wstring text;
        if (!line.Number(id) || !line.Text(text) || !line.End() || !Unique(m_stringIds, id, line, "string"))
            return false;
        m_tables.strings.push_back({id, Keep(std::move(text))});
        return true;
    }
    if (keyword == "menu") {
        if (!line.Number(id) || !line.End() || !Unique(m_menuIds, id, line, "menu")) return false;
        // The pointer and the count stay empty until Link, because the item list still grows and
        // may move.
        m_tables.menus.push_back({id, nullptr, 0});
        m_tables.menuItems.emplace_back();
        m_menuLevels = 1;
        m_block = Block::menu;
        m_blockLine = number;
        return true;
    }
    if (keyword == "dialog") {
        DialogTemplate dialog{};
        std::wstring caption, className;
        bool hasCaption = false, hasClass = false;
        if (!line.Number(dialog.id) || !line.Word("caption") || !line.OptionalText(caption, hasCaption) ||
            !line.Word("class") || !line.OptionalText(className, hasClass) || !line.Word("style") ||
            !line.Hex(dialog.style) || !line.Word("exstyle") || !line.Hex(dialog.exStyle) || !line.Word("at") ||
            !line.Number(dialog.x) || !line.Number(dialog.y) || !line.Word("size") || !line.Number(dialog.cx) ||
            !line.Number(dialog.cy) || !line.End() || !Unique(m_dialogIds, dialog.id, line, "dialog"))
            return false;
        dialog.caption = hasCaption ? Keep(std::move(caption)) : nullptr;
        dialog.className = hasClass ? Keep(std::move(className)) : nullptr;
        m_tables.dialogs.push_back(dialog);
        m_tables.dialogItems.emplace_back();
        m_block = Block::dialog;
        m_blockLine = number;
        return true;
    }
    if (keyword == "dialogname") {
        std::wstring name;
        if (!line.Text(name) || !line.Number(id) || !line.End()) return false;
        // Names that WideCompareNoCase finds equal count as duplicates, whatever their ids are.
        for (const std::wstring& known : m_dialogNames)
            if (WideCompareNoCase(known, name) == 0) return line.Fail("a second dialog name " + Utf8FromWide(name));
        // The copy for later comparisons must be taken before the next line moves the name away.
        m_dialogNames.push_back(name);
        m_tables.dialogNames.push_back({Keep(std::move(name)), id});
        return true;
    }
    if (keyword == "toolbar") {
        ResourceToolBar bar{};
        if (!line.Number(bar.id) || !line.Word("size") || !line.Number(bar.width) || !line.Number(bar.height) ||
            !line.Word("items"))
            return false;
        std::vector<WORD> items;
        // Items run to the end of the line, so no End() is needed. A tool bar without items is
        // accepted.
        while (!line.AtEnd()) {
            WORD item = 0;
            if (!line.Number(item)) return false;
            items.push_back(item);
        }
        if (!Unique(m_toolBarIds, bar.id, line, "tool bar")) return false;
        bar.itemCount = static_cast<int>(items.size());
        m_tables.toolBars.push_back(bar);
        m_tables.toolBarItems.push_back(std::move(items));
        return true;
    }
    if (keyword == "bitmap") {
        // With 100 bytes of input left after this line, a declared size above 50 is out of range.
        // That also bounds the reserve below, whatever number the file states.
        ResourceBitmap bitmap{};
        long long size = 0;
        // Two hexadecimal digits a byte: more than the rest of the file can hold is refused before any is kept.
        if (!line.Number(bitmap.id) || !line.Word("bytes") ||
            !line.Number(0, static_cast<long long>(std::min<std::size_t>(m_remaining / 2, 0xFFFFFFFFu)), size) ||
            !line.End() || !Unique(m_bitmapIds, bitmap.id, line, "bitmap"))
            return false;
        bitmap.size = static_cast<DWORD>(size);
        m_tables.bitmaps.push_back(bitmap);
        m_tables.bitmapBytes.emplace_back();
        m_tables.bitmapBytes.back().reserve(bitmap.size);
        m_block = Block::bitmap;
        m_blockLine = number;
        return true;
    }
    if (keyword == "cursor") {
        ResourceCursor cursor{};
        if (!line.Number(cursor.id) || !line.Word("size") || !line.Number(cursor.width) ||
            !line.Number(cursor.height) || !line.Word("hot") || !line.Number(cursor.hotX) ||
            !line.Number(cursor.hotY) || !line.End() || !Unique(m_cursorIds, cursor.id, line, "cursor"))
            return false;
        m_tables.cursors.push_back(cursor);
        m_tables.cursorRows.emplace_back();
        m_block = Block::cursor;
        m_blockLine = number;
        return true;
    }
    return line.Fail("'" + keyword + "' is no resource (string, menu, dialog, dialogname, toolbar, bitmap, cursor)");
}

bool Reader::MenuLine(LineTokens& line, const std::string& keyword)
{
    if (keyword == "end") {
        if (!line.End()) return false;
        // Closes the innermost level. Inside a pop-up of the menu the count goes from 2 to 1 and
        // the menu stays open; the next "end" brings it to 0 and closes the block.
        if (--m_menuLevels == 0) m_block = Block::none;
        return true;
    }
    // Directly in the menu one level is open, so the depth is 0; inside one pop-up it is 1. The
    // zero id and null text are what a separator keeps, and PutMenu insists on them.
    ResourceMenuItem item{static_cast<WORD>(m_menuLevels - 1), MF_STRING, 0, nullptr};
    std::wstring text;
    if (keyword == "item") {
        if (!line.Number(item.id) || !line.Text(text)) return false;
        item.text = Keep(std::move(text));
    } else if (keyword == "separator") {
        item.flags = MF_SEPARATOR;
    } else if (keyword == "popup") {
        if (!line.Text(text)) return false;
        if (m_menuLevels >= menuDepthLimit)
            return line.Fail("pop-ups nested deeper than " + std::to_string(menuDepthLimit));
        item.flags = MF_POPUP;
        item.text = Keep(std::move(text));
    } else {
        return line.Fail("'" + keyword + "' in a menu (item, separator, popup, end)");
    }
    // States may follow a separator or a pop-up too. Naming one twice changes nothing, as the bits
    // are combined with OR.
    while (!line.AtEnd()) {
        if (line.PeekWord("grayed"))
            item.flags |= MF_GRAYED;
        else if (line.PeekWord("disabled"))
            item.flags |= MF_DISABLED;
        else if (line.PeekWord("checked"))
            item.flags |= MF_CHECKED;
        else
            return line.Fail("a menu item's state is grayed, disabled or checked");
        line.Word(line.PeekWord("grayed") ? "grayed" : line.PeekWord("disabled") ? "disabled" : "checked");
    }
    m_tables.menuItems.back().push_back(item);
    // Raised after the pop-up itself is stored, so the pop-up keeps the outer depth and the lines
    // after it get one more.
    if (item.flags & MF_POPUP) ++m_menuLevels;
    return true;
}

bool Reader::DialogLine(LineTokens& line, const std::string& keyword)
{
    if (keyword == "end") {
        if (!line.End()) return false;
        m_block = Block::none;
        return true;
    }
    if (keyword != "control") return line.Fail("'" + keyword + "' in a dialog (control, end)");
    DialogItemTemplate item{};
    std::wstring className, text;
    bool hasClass = false, hasText = false;
    if (!line.Number(item.id) || !line.Word("class") || !line.OptionalText(className, hasClass) || !line.Word("text") ||
        !line.OptionalText(text, hasText) || !line.Word("style") || !line.Hex(item.style) || !line.Word("exstyle") ||
        !line.Hex(item.exStyle) || !line.Word("at") || !line.Number(item.x) || !line.Number(item.y) ||
        !line.Word("size") || !line.Number(item.cx) || !line.Number(item.cy) || !line.End())
        return false;
    item.className = hasClass ? Keep(std::move(className)) : nullptr;
    item.text = hasText ? Keep(std::move(text)) : nullptr;
    std::vector<DialogItemTemplate>& items = m_tables.dialogItems.back();
    // Allows 65535 controls; the next one is refused.
    if (items.size() >= 0xFFFF) return line.Fail("more controls than a dialog holds");
    items.push_back(item);
    return true;
}

bool Reader::BitmapLine(LineTokens& line, const Token& first)
{
    std::vector<BYTE>& bytes = m_tables.bitmapBytes.back();
    const DWORD declared = m_tables.bitmaps.back().size;
    // The word end cannot be mistaken for data: n is no hexadecimal digit, and its length is odd.
    if (!first.quoted && first.word == "end") {
        line.Word("end");
        if (!line.End()) return false;
        if (bytes.size() != declared)
            return line.Fail("the bitmap has " + std::to_string(bytes.size()) + " bytes, not the " +
                             std::to_string(declared) + " declared");
        m_block = Block::none;
        return true;
    }
    if (first.quoted || first.word.size() % 2 != 0) return line.Fail("a bitmap line is pairs of hexadecimal digits");
    // Tested before the bytes are added, so the list does not outgrow the declared size. Lines may
    // have any even length, not just the one PutBitmap uses.
    if (bytes.size() + first.word.size() / 2 > declared) return line.Fail("more bitmap bytes than declared");
    for (std::size_t i = 0; i < first.word.size(); i += 2) {
        const int high = HexValue(first.word[i]), low = HexValue(first.word[i + 1]);
        if (high < 0 || low < 0) return line.Fail("a bitmap line is pairs of hexadecimal digits");
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
    }
    // Steps over the digits so that End can refuse a second word on the line.
    line.Word(first.word);
    return line.End();
}

bool Reader::CursorLine(LineTokens& line, const Token& first)
{
    std::vector<const char*>& rows = m_tables.cursorRows.back();
    const ResourceCursor& cursor = m_tables.cursors.back();
    if (!first.quoted && first.word == "end") {
        line.Word("end");
        if (!line.End()) return false;
        // Catches too few rows; too many are refused as soon as the extra row arrives. A cursor of
        // height 0 may end at once.
        if (rows.size() != cursor.height)
            return line.Fail("the cursor has " + std::to_string(rows.size()) + " rows, not " +
                             std::to_string(cursor.height));
        m_block = Block::none;
        return true;
    }
    std::wstring text;
    if (!line.Text(text) || !line.End()) return false;
    if (rows.size() == cursor.height) return line.Fail("more cursor rows than its height");
    // The length is counted after the escapes are decoded, so \" in a row is one character.
    if (text.size() != cursor.width)
        return line.Fail("a cursor row of " + std::to_string(text.size()) + " characters, not " +
                         std::to_string(cursor.width));
    std::string row;
    for (wchar_t c : text) {
        if (c >= 0x80) return line.Fail("a cursor row holds ASCII characters only");
        row += static_cast<char>(c);
    }
    // The row must move into the tables before its address is taken, since the local string is
    // gone when the function returns.
    m_tables.rows.push_back(std::move(row));
    rows.push_back(m_tables.rows.back().c_str());
    return true;
}

// Leaves both arguments untouched on success.
bool Reader::Finish(int& line, std::string& reason)
{
    if (m_block == Block::none) return true;
    line = m_blockLine;
    reason = "the file ends before this block's 'end'";
    return false;
}

// Must run once, after the last line: a vector that grew later could move its elements and leave
// these pointers dangling.
void Reader::Link()
{
    LanguageLibrary::Tables& t = m_tables;
    // Puts the strings in order of id, whatever their order in the file. The ids are unique, so
    // the result does not depend on how the sort treats equals.
    std::sort(t.strings.begin(), t.strings.end(),
              [](const ResourceString& a, const ResourceString& b) { return a.id < b.id; });
    for (std::size_t i = 0; i < t.menus.size(); ++i) {
        t.menus[i].items = t.menuItems[i].data();
        t.menus[i].itemCount = static_cast<int>(t.menuItems[i].size());
    }
    for (std::size_t i = 0; i < t.dialogs.size(); ++i) {
        t.dialogs[i].items = t.dialogItems[i].data();
        t.dialogs[i].itemCount = static_cast<int>(t.dialogItems[i].size());
    }
    // The item count, the bitmap size and the cursor height were set when the header line was
    // read, so only the pointers are missing here.
    for (std::size_t i = 0; i < t.toolBars.size(); ++i) t.toolBars[i].items = t.toolBarItems[i].data();
    for (std::size_t i = 0; i < t.bitmaps.size(); ++i) t.bitmaps[i].bytes = t.bitmapBytes[i].data();
    for (std::size_t i = 0; i < t.cursors.size(); ++i) t.cursors[i].rows = t.cursorRows[i].data();
    ResourceModule& m = t.module;
    // An empty table may yield a null pointer here, but its count is then 0, which Counted
    // accepts.
    m.strings = t.strings.data();
    m.count = static_cast<int>(t.strings.size());
    m.menus = t.menus.data();
    m.menuCount = static_cast<int>(t.menus.size());
    m.dialogs = t.dialogs.data();
    m.dialogCount = static_cast<int>(t.dialogs.size());
    m.dialogNames = t.dialogNames.data();
    m.dialogNameCount = static_cast<int>(t.dialogNames.size());
    m.toolBars = t.toolBars.data();
    m.toolBarCount = static_cast<int>(t.toolBars.size());
    m.bitmaps = t.bitmaps.data();
    m.bitmapCount = static_cast<int>(t.bitmaps.size());
    m.cursors = t.cursors.data();
    m.cursorCount = static_cast<int>(t.cursors.size());
}

} // namespace

// Stops at the first fault and returns null with the line number, counted from 1, and the reason.
// The tables read up to then are freed with the library, so no partial result gets out.
std::unique_ptr<LanguageLibrary> ReadLanguageLibrary(std::string_view text, LanguageReadError& error)
{
    error = {};
    std::unique_ptr<LanguageLibrary> library(new LanguageLibrary());
    // Reader fills the tables in place. Returning the library moves only the owning pointer, so
    // the addresses set by Link stay right.
    Reader reader(*library->m_tables);
    std::size_t at = 0;
    int number = 0;
    bool sawHeader = false;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The last line may lack its line break.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + (end < text.size() ? 1 : 0);
        ++number;
        // Lets files with CR LF line ends read like those with LF alone.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The header must be the very first line; even a blank line or a comment before it is
        // refused.
        if (!sawHeader) {
            if (line != header) {
                error = {number, "not a language library: the first line is not \"" + std::string(header) + "\""};
                return nullptr;
            }
            sawHeader = true;
            continue;
        }
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        // A # starts a comment only as the first character after any blanks; further on it belongs
        // to a word or text. Skipped lines are counted already, so reported line numbers match the
        // file, and they are allowed inside blocks as well.
        if (first == line.size() || line[first] == '#') continue;
        std::vector<Token> tokens;
        std::string reason;
        // `at` already stands behind the current line, so this is the number of bytes after it.
        reader.SetRemaining(text.size() - at);
        if (!Tokenize(line, tokens, reason) || !reader.Read(number, tokens, reason)) {
            error = {number, reason};
            return nullptr;
        }
    }
    if (!sawHeader) {
        error = {1, "not a language library: the file is empty"};
        return nullptr;
    }
    if (!reader.Finish(error.line, error.reason)) return nullptr;
    reader.Link();
    return library;
}
