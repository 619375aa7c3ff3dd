#pragma once
// The rubber-band companion of an interactive command: whether a preview is
// active or pending, and one process-wide chain of point buffers that every
// feedback object shares for preview polylines. The drawing calls are empty
// and nothing fills the buffers; a state change that clears empties the
// shared buffers of all feedback objects at once.
//
// The chain is made by the first feedback object (three buffers of Point3,
// capacity 50, grow step 50) and lives for the process; feedback objects
// are made on the heap and deleted by the command that owns them.

#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"

// One node of the shared buffer chain.
struct CmdFeedbackBuffer {
    CmdFeedbackBuffer* next; // the next node; null at the end
    ElemArray* points;       // Point3 elements; owned
};

class CCmdFeedback {
public:
    // Mode 1, colour white; the shared chain cleared, or made with three empty buffers; idle; `tag` kept.
    explicit CCmdFeedback(int tag = 0);
    // Clears the shared buffers; the chain stays.
    ~CCmdFeedback();
    CCmdFeedback(const CCmdFeedback&) = delete;
    CCmdFeedback& operator=(const CCmdFeedback&) = delete;

    // Every shared buffer emptied; idle; mode 1.
    void Reset();
    // Reset, then active.
    void Start();
    // Active, the buffers kept.
    void Resume();
    // Reset.
    void Stop();
    // Active: draws and clears pending. Idle: Reset, then active, without drawing.
    void OnPoint(int x, int y, const Point3& point);
    void OnMouseMove(int x, int y, int flags, int extra, const Point3& point);
    // Draws when pending, then Reset.
    void End(int context, int extra);
    // Pending, then draws.
    void Show(int context, int extra);
    // Draws the preview: nothing is drawn.
    void Draw(int context, int extra);
    void SetMode(int mode) { m_mode = mode; }
    void SetColor(int color) { m_color = color; }
    // Makes the shared chain at least `count` buffers long (existing nodes are followed, missing ones appended).
    static void AddBuffers(int count);

    bool IsActive() const { return m_active != 0; }
    bool IsPending() const { return m_pending != 0; }
    int GetMode() const { return m_mode; }
    int GetColor() const { return m_color; }
    int GetTag() const { return m_tag; }
    // The head of the shared chain; null before the first feedback object.
    static CmdFeedbackBuffer* GetBuffers();

private:
    static void ClearBuffers();

    int m_active;  // non-zero while a preview runs
    int m_pending; // non-zero while a shown preview waits for its end
    int m_mode;    // 1; nothing reads it
    int m_color;   // 0x00BBGGRR; nothing reads it
    int m_tag;     // given at construction; nothing reads it
};
