#pragma once
// The host application: its document, the command line's output, commands run
// by name and the interface thread (the one that made the application).

#include <thread>

#include "platform/rhino/CRhinoCommand.h"
#include "platform/win32/win_types.h"

struct AFX_MODULE_STATE;
class CRhinoDoc;
class CRhinoView;
class CRhinoFileWriteOptions;
class CRhinoMainFrame;
class ON_wString;

class CRhinoApp {
public:
    CRhinoApp();
    ~CRhinoApp();
    CRhinoApp(const CRhinoApp&) = delete;
    CRhinoApp& operator=(const CRhinoApp&) = delete;

    // The document.
    CRhinoDoc* ActiveDoc() const;
    // Writes printf-style text to the command line (standard output).
    void Print(const wchar_t* format, ...);
    void Print(const char* format, ...);
    // Runs the script's words one after another: each a command name, or "!" which cancels the running command.
    // Stops at the first unknown or failing command; 1 when every word ran, else 0.
    int RunScript(const wchar_t* script, int echo_mode = 1);
    // True while a command runs.
    bool InCommand(bool ignore_script_runner_commands = false) const;
    // The host's module state.
    AFX_MODULE_STATE* RhinoModuleState() const;
    // True on the thread that made the application.
    bool IsInterfaceThread() const;

    // Runs the command (begin and end events, an undo record while recording is on); its result. A command
    // that is not transparent cannot run inside another (failure); a cancel asked for meanwhile ("!") makes
    // the result cancel.
    CRhinoCommand::result RunCommand(CRhinoCommand& command);
    // Runs the command of that English or local name (without regard to case); unknown_command when none.
    CRhinoCommand::result RunCommandByName(const wchar_t* name);
    // Looks up a command by English or local name (without regard to case), or null.
    CRhinoCommand* FindCommand(const wchar_t* name) const;
    // Looks up a command by id, or null.
    CRhinoCommand* FindCommand(const ON_UUID& id) const;

    // Empties the document as the New command does: OnCloseDocument, then OnNewDocument.
    bool FileNew();
    // Opens the document file as the Open command does: the whole file is read and checked first, and a file
    // that cannot be read or is damaged changes nothing (false, the reason said on the command line). Then
    // OnCloseDocument, OnBeginOpenDocument, OnAddObject per object, the plug-ins' ReadDocument (one that answers
    // false is named on the command line and the open goes on), OnEndOpenDocument. The undo history is cleared.
    bool FileOpen(const wchar_t* path);
    // Saves the document to the path (its own path when null or empty) with the options, between
    // OnBeginSaveDocument and OnEndSaveDocument, through a temporary file renamed over the old one. False, the
    // old file unchanged and the reason said on the command line, on any failure.
    // A plug-in that refused its chunk of the opened file has it written back unchanged; when the plug-in holds
    // data it did not hold right after refusing, the user is asked first whether to replace the chunk (No, the
    // default, keeps it and leaves the new data out of the file).
    bool FileSave(const wchar_t* path, const CRhinoFileWriteOptions& options);

    // The view commands act on: the one set last, else the first open view; null without views.
    CRhinoView* ActiveView() const;
    void SetActiveView(CRhinoView* view);
    // Opens those of the four standard views (Top, Front, Right, Perspective) that are not open, each width x
    // height pixels. True when all four are open; false only when a view cannot be made (a bad size, a
    // display that gives no pbuffer). Without a display the views exist and skip drawing.
    bool CreateStandardViews(int width = 640, int height = 480);
    // The open view of that name (without regard to case), or null.
    CRhinoView* FindView(const wchar_t* name) const;
    // Closes the view (see CRhinoView::Close); the active view moves to the first open one.
    void CloseView(CRhinoView* view);
    // Redraws every open view marked invalid; what the host does when idle.
    void RedrawInvalidViews();

    // The main frame (status bar 0xE801 with the progress in pane 0, menu bar, dock sites), made on the first
    // call and the interface thread's main window; null when it cannot be made. MainFrame: null until made.
    CRhinoMainFrame* CreateMainFrame();
    CRhinoMainFrame* MainFrame() const;
    // Chooses the menu item of that text (`&` ignored), opening its pop-ups first: its command goes to the
    // menu's owner. False, with the reason, when there is no such enabled item.
    bool RunMenuItem(const wchar_t* text, ON_wString* reason = nullptr);
    // Opens the pop-up of that text (WM_INITMENUPOPUP) and lists its items, one a line: "[x] " or "[ ] " and
    // the text (" >" after a pop-up, " (disabled)" after a disabled item), "-" for a separator.
    bool ListMenu(const wchar_t* popup, ON_wString* listing);

private:
    // Marks for replacing the refused chunks whose plug-ins hold new data and whose replacing the user agrees to.
    void AskToReplaceRefusedChunks(CRhinoDoc& doc);

    std::thread::id m_interface_thread;
    CRhinoView* m_active_view = nullptr;
    HWND m_main_frame = nullptr;
    CRhinoDoc* m_doc;
    CRhinoCommand* m_running = nullptr;
    bool m_cancel_requested = false;
};

// The application (made on first use; that thread is the interface thread).
CRhinoApp& RhinoApp();
