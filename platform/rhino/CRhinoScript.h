#pragma once
// The host's command line: script lines read from a file or standard input
// and run one by one on the interface thread.
//
// A line is words (blanks between, "..." keeping blanks, # starting a
// comment). Its first word, without regard to case, is a host verb (New,
// List, Echo, Quit, the view and menu verbs below, and those added by other
// parts of the host), a command
// (the host's own, installed by RhinoInstallHostCommands, or a plug-in's), `!`
// (cancels the running command), or a dialog line of platform/mfc. The verbs
// on views and menus: `Display <view> wire|shaded`, `Zoom extents` (every
// open view), `Capture <view> <png>`, `Menu "<text>"` (a pop-up's text lists
// its items, an item's text chooses it). Getter lines (`point`, `rect`, `pick`, `cancel`) are taken by the getter that waits
// for them; one that reaches the command line finds none and fails.
//
// A failing line prints "script:LINE: reason" on standard error; the run stops
// there, or with keep_going goes on, and ends with exit code 1 either way.
// After each line the interface thread runs to quiescence: the queue, idle
// processing, invalid views redrawn.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/CRhinoCommand.h"

// Lines of a file or of text given whole, read as they are needed (so that standard input can be typed).
class CRhinoScriptReader : public ScriptLineSource {
public:
    // Reads the stream (not owned) line by line, as UTF-8.
    explicit CRhinoScriptReader(std::FILE* input);
    // Reads lines of the text.
    explicit CRhinoScriptReader(const std::string& text);

    bool PeekLine(ScriptLine* line) override;
    bool PeekVerb(std::wstring* verb) override;
    void TakeLine() override;
    // Prints "script:LINE: reason" on standard error.
    void ReportFailure(int lineNumber, const std::wstring& reason) override;
    // Prints the text and a newline on standard output.
    void Print(const std::wstring& text) override;

private:
    bool ReadRawLine(std::string* text);
    // The next line with words, read and split once however often it is looked at; null at the end.
    const ScriptLine* NextLine();

    std::FILE* m_input = nullptr;
    std::string m_text;
    std::size_t m_at = 0;
    int m_number = 0;
    bool m_have = false;
    ScriptLine m_line;
};

// Runs every line of the source to its end or to Quit; the exit code: 0 when no line failed, else 1. The source
// is the script's line source while it runs (modal loops, message boxes and getters take their answers from it).
int RhinoRunScriptLines(ScriptLineSource& source, bool keep_going);

// Runs one line now; false with the reason when it fails. *quit is set by Quit. Quit typed by a person (the line
// source answers no windows: the desktop's command line) first asks what the main frame's close asks ("Save
// changes to ...?"), and Cancel keeps the host: the line then succeeds without *quit. A script's Quit never asks.
bool RhinoRunScriptLine(const ScriptLine& line, std::wstring* reason, bool* quit);

// Runs the line a menu item gives as if typed: on a desktop it goes to the command line after the lines typed
// before it; elsewhere (a script's `Menu` line) it runs now, its failure reported as the running line's and a Quit
// ending the run after that line.
void RhinoRunMenuLine(const std::wstring& text);

// A host verb: runs the line, false with a reason on failure.
typedef bool (*RhinoScriptVerb)(const ScriptLine& line, std::wstring* reason);
// Adds a host verb (compared without regard to case).
void RhinoAddScriptVerb(const wchar_t* name, RhinoScriptVerb verb);

// Puts the host's own commands into the command table (once; later calls do nothing).
void RhinoInstallHostCommands();
// The line that runs the current command: its words when it was run from a script line, else its name alone.
ScriptLine RhinoScriptCommandLine(const wchar_t* command_name);
// Says why the running command fails (the failing line's reason).
void RhinoScriptSetCommandFailure(const std::wstring& reason);

// A command whose body reads the words of the line that ran it (the host's own commands, test plug-ins' verbs).
// A body failing without a reason fails the line with "<name> failed".
class CRhinoScriptedCommand : public CRhinoCommand {
public:
    using Body = result (*)(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason);

    CRhinoScriptedCommand(const wchar_t* name, const char* id, Body body)
        : m_name(name), m_id(ON_UuidFromString(id)), m_body(body)
    {
    }
    ON_UUID CommandUUID() override { return m_id; }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext& context) override
    {
        std::wstring reason;
        const result answer = m_body(RhinoScriptCommandLine(m_name), context.m_doc, &reason);
        if (answer == failure)
            RhinoScriptSetCommandFailure(reason.empty() ? std::wstring(m_name) + L" failed" : reason);
        return answer;
    }

private:
    const wchar_t* m_name;
    ON_UUID m_id;
    Body m_body;
};
