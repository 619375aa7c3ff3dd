/*
 * Moves each command preview between idle, active and pending, and keeps the one chain of point
 * buffers that all feedback objects work on. Start, Stop, End and a point that arrives while idle
 * go through Reset, so each also empties the points of other feedback objects. Resume and Show
 * leave the buffers alone.
 */
#include "framework/CmdFeedback.h"

#include <cstdlib>

namespace {

// The chain every feedback object shares; made once, kept for the process.
CmdFeedbackBuffer* theBuffers = nullptr;

constexpr int kBufferCapacity = 50;
constexpr int kBufferGrowStep = 50;
constexpr int kFirstBufferCount = 3;

// A node with an empty buffer; null when memory runs out.
CmdFeedbackBuffer* newBuffer()
{
    // The zeroed memory leaves next null, so a new node ends the chain until AddBuffers links
    // another behind it.
    CmdFeedbackBuffer* node = static_cast<CmdFeedbackBuffer*>(std::calloc(1, sizeof(CmdFeedbackBuffer)));
    if (!node) return nullptr;
    if (ARRCreate(static_cast<int>(sizeof(Point3)), kBufferCapacity, kBufferGrowStep, &node->points) != 0) {
        std::free(node);
        return nullptr;
    }
    return node;
}

} // namespace

CCmdFeedback::CCmdFeedback(int tag) : m_active(0), m_pending(0), m_mode(0), m_color(0), m_tag(0)
{
    SetMode(1);
    SetColor(0xFFFFFF);
    if (theBuffers)
        Reset();
    else
        AddBuffers(kFirstBufferCount);
    m_active = 0;
    m_pending = 0;
    m_tag = tag;
}

CCmdFeedback::~CCmdFeedback() { ClearBuffers(); }

CmdFeedbackBuffer* CCmdFeedback::GetBuffers() { return theBuffers; }

void CCmdFeedback::ClearBuffers()
{
    for (CmdFeedbackBuffer* node = theBuffers; node; node = node->next) ARRClear(node->points);
}

void CCmdFeedback::Reset()
{
    ClearBuffers();
    m_active = 0;
    m_pending = 0;
    m_mode = 1;
}

void CCmdFeedback::Start()
{
    Reset();
    m_active = 1;
}

void CCmdFeedback::Resume() { m_active = 1; }

void CCmdFeedback::Stop() { Reset(); }

void CCmdFeedback::OnPoint(int x, int y, const Point3&)
{
    if (m_active) {
        Draw(x, y);
        m_pending = 0;
    } else {
        Reset();
        m_active = 1;
    }
}

void CCmdFeedback::OnMouseMove(int, int, int, int, const Point3&) {}

void CCmdFeedback::End(int context, int extra)
{
    if (m_pending) Draw(context, extra);
    Reset();
}

void CCmdFeedback::Show(int context, int extra)
{
    m_pending = 1;
    Draw(context, extra);
}

void CCmdFeedback::Draw(int, int) {}

void CCmdFeedback::AddBuffers(int count)
{
    if (!theBuffers) {
        theBuffers = newBuffer();
        if (!theBuffers) return;
    }
    CmdFeedbackBuffer* node = theBuffers;
    // Counting starts at 1 because the head exists by now: a count of 3 on an empty chain appends
    // two nodes, and on a chain of three it appends none.
    for (int link = 1; link < count; ++link) {
        if (!node->next) {
            node->next = newBuffer();
            // The nodes linked so far stay in the chain, and a later call carries on from its end.
            if (!node->next) return;
        }
        node = node->next;
    }
}
