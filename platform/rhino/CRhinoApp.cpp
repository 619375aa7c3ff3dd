/*
 * Runs the host around a single document: commands are found and run, the document is emptied,
 * opened and saved, and views are made, found and closed. Script words and command names end up in
 * RunCommand, which shares the running command and the cancel flag with RunScript and InCommand.
 * Opening and saving announce their stages to the event watchers and carry along plug-in data that
 * could not be read, so a file does not lose it on the way through. Running commands, file
 * operations and making, closing or redrawing views are refused on any thread but the one that
 * built the application.
 */
#include "platform/rhino/CRhinoApp.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/afx_module_state.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoCommandTable.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoDocFile.h"
#include "platform/rhino/CRhinoEventWatcher.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/win32/file_access.h"
#include "platform/win32/message_box.h"
#include "platform/win32/wide_text.h"

// The language runs the static's initialiser once even when several threads arrive together. The
// first to arrive stays the interface thread for good, so the thread that owns the interface must
// make the first call.
CRhinoApp& RhinoApp()
{
    // Never destroyed: plug-in objects and watchers may still reach it while the process ends.
    static CRhinoApp* app = new CRhinoApp;
    return *app;
}

// One document lives as long as the application. FileNew and FileOpen empty and refill this same
// object, so a pointer from ActiveDoc stays good across them.
CRhinoApp::CRhinoApp() : m_interface_thread(std::this_thread::get_id()), m_doc(new CRhinoDoc) {}

CRhinoApp::~CRhinoApp() { delete m_doc; }

CRhinoDoc* CRhinoApp::ActiveDoc() const { return m_doc; }

void CRhinoApp::Print(const wchar_t* format, ...)
{
    if (!format) return;
    std::va_list args;
    va_start(args, format);
    // An attempt at formatting uses up the list it reads, so the attempts work on copies and args
    // stays at the first argument, ready to be copied again.
    std::va_list again;
    va_copy(again, args);
    // vswprintf tells only that the buffer was short, so it grows until the text fits.
    std::vector<wchar_t> buffer(256);
    int written;
    // The sizes run 256, 1024, 4096 and so on up to 2^24 characters, where the loop gives up and
    // nothing is printed. The limit also ends the loop for text that cannot be converted at any
    // size, which gives the same negative result as a short buffer.
    while ((written = std::vswprintf(buffer.data(), buffer.size(), format, again)) < 0 && buffer.size() < (1u << 24)) {
        va_end(again);
        va_copy(again, args);
        buffer.resize(buffer.size() * 4);
    }
    va_end(again);
    va_end(args);
    if (written < 0) return;
    const std::wstring wide(buffer.data(), static_cast<std::size_t>(written));
    const std::string text = Utf8FromWide(wide);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (m_print_echo) m_print_echo(wide);
}

// Holds one function: a new one replaces the last, and null turns the echo off, since both Print
// overloads test it before calling.
void CRhinoApp::SetPrintEcho(void (*echo)(const std::wstring& text)) { m_print_echo = echo; }

void CRhinoApp::Print(const char* format, ...)
{
    if (!format) return;
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    // This pass only measures. It uses up args, so the pass that writes reads the copy.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The size passed includes the terminating null, which lands on the one the string already
    // keeps past its end: for "ab" the length is 2 and the size 3.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (m_print_echo) {
        std::wstring wide;
        if (WideFromUtf8(text, wide)) m_print_echo(wide);
    }
}

int CRhinoApp::RunScript(const wchar_t* script, int)
{
    if (!script) return 0;
    std::vector<std::wstring> words;
    std::wstring word;
    for (const wchar_t* c = script;; ++c) {
        // The terminating null counts as a separator too, so the last word is stored before the
        // loop ends. Runs of blanks give no empty words, and a blank script runs nothing and
        // returns 1.
        if (*c == 0 || *c == L' ' || *c == L'\t' || *c == L'\n' || *c == L'\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*c == 0) break;
        } else {
            word += *c;
        }
    }
    for (const std::wstring& name : words) {
        if (name == L"!") {
            // Only sets the flag; RunCommand acts on it once the running command returns. With no
            // command running the word does nothing.
            if (m_running) m_cancel_requested = true;
            continue;
        }
        const CRhinoCommand::result result = RunCommandByName(name.c_str());
        // A cancelled command stops the script as well, not just a failed or unknown one.
        if (result != CRhinoCommand::success) return 0;
    }
    return 1;
}

bool CRhinoApp::InCommand(bool) const { return m_running != nullptr; }

AFX_MODULE_STATE* CRhinoApp::RhinoModuleState() const { return AfxGetAppModuleState(); }

bool CRhinoApp::IsInterfaceThread() const { return std::this_thread::get_id() == m_interface_thread; }

CRhinoCommand::result CRhinoApp::RunCommand(CRhinoCommand& command)
{
    if (!IsInterfaceThread()) return CRhinoCommand::failure;
    // The command about to start is the one that must be transparent, not the one already running.
    // The test comes before the plug-in is loaded, so a refused command loads nothing.
    if (m_running && !command.IsTransparent()) return CRhinoCommand::failure;
    // A plug-in's command first loads its plug-in; one that failed to load leaves its commands failing.
    if (command.PlugIn() && !CRhinoPlugInManager::Manager().EnsureLoaded(*const_cast<CRhinoPlugIn*>(command.PlugIn())))
        return CRhinoCommand::failure;
    // These locals make nested runs behave like a stack: the inner command starts with a clear
    // cancel flag, and the outer one gets its own flag back afterwards, even if it was already
    // set.
    CRhinoCommand* outer = m_running;
    const bool outerCancel = m_cancel_requested;
    m_running = &command;
    m_cancel_requested = false;
    const CRhinoCommandContext context(*m_doc);
    // A nested command opens no record, so its changes fall under the outer command's record where
    // one is open. Zero means there is nothing to close here.
    const unsigned int undo = outer ? 0 : m_doc->BeginUndoRecord(command.EnglishCommandName());
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnBeginCommand(command, context); });
    // A watcher may cancel the command at its start (a plug-in that refuses it): it then does not run at all, and
    // the command line says so, as nothing else would tell the user why nothing happened.
    const bool refused = m_cancel_requested;
    CRhinoCommand::result result = refused ? CRhinoCommand::cancel : command.RunCommand(context);
    // A cancel asked for during the run overrides even a result of success. Changes the command
    // has already made are not taken back here.
    if (m_cancel_requested) result = CRhinoCommand::cancel;
    if (refused) Print(L"%ls was cancelled: nothing was done.\n", command.EnglishCommandName());
    // The command's record closes after its end has been announced: what a watcher changes of its own data in
    // answer to the command's changes (AddCustomUndoEvent) is undone and redone with them.
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnEndCommand(command, context, result); });
    if (undo) m_doc->EndUndoRecord(undo);
    // Restored only after OnEndCommand, so InCommand still answers true inside those handlers and
    // a command they start must be transparent. A cancel asked for there comes too late: the flag
    // is overwritten without being read.
    m_running = outer;
    m_cancel_requested = outerCancel;
    // What the command deleted with no record to bring it back goes now that every watcher has seen its end.
    if (!outer) m_doc->PurgeUnrecordedObjects();
    return result;
}

CRhinoCommand::result CRhinoApp::RunCommandByName(const wchar_t* name)
{
    CRhinoCommand* command = FindCommand(name);
    if (!command) {
        Print(L"Unknown command: %ls\n", name ? name : L"");
        return CRhinoCommand::unknown_command;
    }
    return RunCommand(*command);
}

CRhinoCommand* CRhinoApp::FindCommand(const wchar_t* name) const { return CRhinoCommandTable::Table().Find(name); }

CRhinoCommand* CRhinoApp::FindCommand(const ON_UUID& id) const
{
    CRhinoCommandTable::Table().AdmitWaiting();
    return CRhinoCommandTable::Table().Find(id);
}

bool CRhinoApp::FileNew()
{
    if (!IsInterfaceThread()) return false;
    // Announced before Clear, while watchers can still see the old contents.
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnCloseDocument(*m_doc); });
    m_doc->Clear();
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnNewDocument(*m_doc); });
    return true;
}

bool CRhinoApp::FileOpen(const wchar_t* path)
{
    if (!IsInterfaceThread() || !path || !path[0]) return false;
    const std::string file = Utf8FromWide(path);
    std::vector<unsigned char> bytes;
    std::wstring error;
    if (!RhinoReadDocumentFile(file, bytes, error)) {
        Print(L"Open failed: %ls: %ls\n", path, error.c_str());
        return false;
    }
    CRhinoDocFileContents contents;
    if (!RhinoReadDocumentBytes(bytes.data(), bytes.size(), contents, error)) {
        Print(L"Open failed: %ls: %ls\n", path, error.c_str());
        return false;
    }

    CRhinoDoc& doc = *m_doc;
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnCloseDocument(doc); });
    doc.Clear();
    doc.Properties().SetNotes(contents.properties.Notes(), contents.properties.NotesVisible());
    doc.Properties().SetRevisionHistory(contents.properties.CreatedBy(), contents.properties.LastEditedBy());
    doc.Properties().SetUnitsAndTolerances(contents.units);
    doc.Properties().SetRenderMeshParameters(contents.render_mesh);
    doc.LayerTable().SetLayers(contents.layers, contents.current_layer);
    doc.SetPathName(path);
    doc.KeptChunks() = contents.kept_chunks;
    doc.KeptObjects() = contents.kept_objects;
    // Notes, units, layers and kept data are in place by now, so watchers can read them here; the
    // objects follow one by one.
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnBeginOpenDocument(doc, path, false, false); });
    const bool recording = doc.EnableUndoRecording(false);
    for (CRhinoObject*& object : contents.objects) {
        // An accepted object belongs to the document, so its entry is cleared and contents no
        // longer points to it. A refused one stays with contents.
        if (doc.AddObject(object)) object = nullptr;
    }
    doc.EnableUndoRecording(recording);
    CRhinoFileReadOptions options;
    options.SetMode(1, true);
    for (const CRhinoDocFileContents::PlugInChunk& chunk : contents.plugin_chunks) {
        CRhinoPlugIn* plugin = CRhinoPlugInManager::Manager().Find(chunk.id);
        // A plug-in that is unknown and one that fails to load are treated alike: the whole chunk
        // is kept, not just the body that ReadDocument would have been given.
        if (!plugin || !CRhinoPlugInManager::Manager().EnsureLoaded(*plugin)) {
            doc.KeptChunks().push_back(chunk.whole);
            // Data no plug-in of this host reads would otherwise leave the document looking emptier than it is
            // without a word: a plug-in not installed here, or an id damaged in the file.
            if (!plugin)
                Print(L"Open: %ls holds data of a plug-in this host does not know (%s); it is kept and saved back "
                      L"unchanged\n",
                      path, ON_UuidToString(chunk.id).c_str());
            continue;
        }
        ON_BinaryArchiveBuffer archive(ON::read, chunk.body.data(), chunk.body.size());
        archive.SetArchive3dmVersion(contents.version);
        if (plugin->ReadDocument(doc, archive, options)) continue;
        // Nothing the plug-in could not read is lost: its chunk goes back into the file, and what it holds now
        // tells a later save whether the user has given it anything new.
        CRhinoDoc::RefusedChunk refused;
        refused.plugin = chunk.id;
        refused.whole = chunk.whole;
        refused.held = RhinoWritePlugInData(doc, *plugin, CRhinoFileWriteOptions(), refused.left);
        doc.RefusedChunks().push_back(std::move(refused));
        Print(L"plug-in %ls: its data in %ls could not be read; it is kept and saved back unchanged\n",
              plugin->PlugInName(), path);
    }
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnEndOpenDocument(doc, path, false, false); });
    // Recording was back on, if it had been before, while plug-ins read their data and watchers
    // answered the end of the open. Clearing last keeps undo from reaching into the load.
    doc.ClearUndoRecords();
    return true;
}

bool CRhinoApp::FileSave(const wchar_t* path, const CRhinoFileWriteOptions& options)
{
    if (!IsInterfaceThread()) return false;
    CRhinoDoc& doc = *m_doc;
    const std::wstring target = path && path[0] ? std::wstring(path) : doc.PathName();
    if (target.empty()) {
        Print(L"Save failed: the document has no file name\n");
        return false;
    }
    const bool selected = options.Mode(0);
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnBeginSaveDocument(doc, target.c_str(), selected); });
    // The answers must be in the chunks before the bytes are built. A save of the selection does
    // not ask.
    if (!selected && !options.Mode(6)) AskToReplaceRefusedChunks(doc);
    std::vector<unsigned char> bytes;
    std::wstring error;
    // The file is built whole in memory first, so a document that cannot be written never gets as
    // far as the disk.
    const bool saved = RhinoWriteDocumentBytes(doc, options, bytes, error) &&
                       RhinoWriteFileAtomically(Utf8FromWide(target), bytes, error);
    // Sent after a failed save too, so each begin event has its end; the arguments do not tell
    // watchers which it was.
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnEndSaveDocument(doc, target.c_str(), selected); });
    // A chunk replaced in the file saved is gone from it; the rest are asked about again at the next save.
    std::vector<CRhinoDoc::RefusedChunk>& refused = doc.RefusedChunks();
    if (saved) std::erase_if(refused, [](const CRhinoDoc::RefusedChunk& chunk) { return chunk.replace; });
    for (CRhinoDoc::RefusedChunk& chunk : refused) chunk.replace = false;
    if (!saved) {
        Print(L"Save failed: %ls: %ls\n", target.c_str(), error.c_str());
        return false;
    }
    // A save killed midway left its temporary beside the file: gone once its process is; one that may still be
    // at work is named.
    std::vector<std::string> kept;
    FileRemoveLeftTemporaries(Utf8FromWide(target), &kept);
    if (!kept.empty()) {
        std::wstring names;
        for (const std::string& one : kept) {
            std::wstring wide;
            WideFromUtf8(one, wide);
            names += (names.empty() ? L"" : L", ") + wide;
        }
        Print(L"Save: temporary files of other saves kept beside %ls: %ls\n", target.c_str(), names.c_str());
    }
    // Saving only the selection leaves the document under its own name.
    if (!selected) doc.SetPathName(target);
    return true;
}

void CRhinoApp::AskToReplaceRefusedChunks(CRhinoDoc& doc)
{
    for (CRhinoDoc::RefusedChunk& refused : doc.RefusedChunks()) {
        CRhinoPlugIn* plugin = CRhinoPlugInManager::Manager().Find(refused.plugin);
        std::vector<unsigned char> now;
        // Uses default options, not those of the save, because FileOpen took its snapshot that
        // way; other options could change the bytes and pass for new data. A plug-in that is gone
        // or writes nothing leaves the chunk unmarked, so it is kept.
        if (!plugin || !RhinoWritePlugInData(doc, *plugin, CRhinoFileWriteOptions(), now)) continue;
        // The same data as right after the refusal: the user has given the plug-in nothing to save.
        if (refused.held && now == refused.left) continue;
        const std::wstring name = plugin->PlugInName();
        const std::wstring text = name +
                                  L" could not read its data when this document was opened, and that data "
                                  L"is kept in the file. Replace it with what " +
                                  name + L" holds now?\n\nNo keeps the data " + name +
                                  L" could not read and leaves what it holds now out of the file.";
        // Only a Yes replaces the data. A box that cannot be shown returns 0 and so keeps it, as
        // No does.
        refused.replace =
            MessageBoxW(nullptr, text.c_str(), L"Save", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    }
}

CRhinoView* CRhinoApp::ActiveView() const
{
    const std::vector<CRhinoView*> views = CRhinoView::OpenViews();
    // The remembered pointer is compared but not followed, so a view closed without going through
    // CloseView is simply not found and the first open one is taken.
    for (CRhinoView* view : views)
        if (view == m_active_view) return view;
    return views.empty() ? nullptr : views.front();
}

void CRhinoApp::SetActiveView(CRhinoView* view)
{
    // Null does not unset the active view; it leaves the choice as it was.
    if (!view || view->IsClosed()) return;
    m_active_view = view;
}

bool CRhinoApp::CreateStandardViews(int width, int height)
{
    if (!IsInterfaceThread()) return false;
    const CRhinoView::standard_view kinds[] = {CRhinoView::top_view, CRhinoView::front_view, CRhinoView::right_view,
                                               CRhinoView::perspective_view};
    for (const CRhinoView::standard_view kind : kinds) {
        bool open = false;
        // A view counts only if both its kind and its document match; its name plays no part.
        for (CRhinoView* view : CRhinoView::OpenViews())
            if (view->Kind() == kind && view->Document() == m_doc) open = true;
        if (open) continue;
        ON_wString reason;
        CRhinoView* view = CRhinoView::Create(*m_doc, kind, width, height, &reason);
        if (!view) {
            Print(L"view %ls: %ls\n",
                  kind == CRhinoView::top_view     ? L"Top"
                  : kind == CRhinoView::front_view ? L"Front"
                  : kind == CRhinoView::right_view ? L"Right"
                                                   : L"Perspective",
                  reason.Array());
            // Views made before the failure stay open, so a later call has only the missing ones
            // to make.
            return false;
        }
        // Only new views are zoomed; those already open keep what they show.
        view->ZoomExtents();
    }
    return true;
}

CRhinoView* CRhinoApp::FindView(const wchar_t* name) const
{
    if (!name) return nullptr;
    for (CRhinoView* view : CRhinoView::OpenViews())
        if (ON_wString(view->Name()).CompareNoCase(name) == 0) return view;
    return nullptr;
}

void CRhinoApp::CloseView(CRhinoView* view)
{
    if (!IsInterfaceThread()) return;
    CRhinoView::Close(view);
    // Forgetting the pointer keeps a later view that happens to get the same address from passing
    // for the active one. The closed view is compared, not followed.
    if (m_active_view == view) m_active_view = nullptr;
}

void CRhinoApp::RedrawInvalidViews()
{
    // A call from another thread draws nothing and leaves the marks for the interface thread's
    // next call.
    if (!IsInterfaceThread()) return;
    for (CRhinoView* view : CRhinoView::OpenViews())
        if (view->IsInvalid()) view->Redraw();
}
