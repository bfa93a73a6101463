// Command text from arbitrary bytes: single statements and blocks run through the
// interpreter on one document, with the idle passes that run blocks and motions.
#include "document/command.h"
#include "document/history.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "platform/afx.h"
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
uint32_t g_clock = 0;
uint32_t FuzzClock() { return g_clock; }
int AnswerOk(LPCSTR, LPCSTR, UINT) { return IDOK; }
void NoBeep() {}

CNX3Doc* Document()
{
    static CNX3Doc* doc = [] {
        NXSetMessageBoxTestHook(AnswerOk);
        g_DocumentServices.warningBeep = NoBeep;
        g_CommandLanguageServices.clock = FuzzClock;
        g_SoundWaitTimeoutMs = 1000;
        // Names resolve into folders that hold nothing.
        SetProgramFolder("/nonexistent-nimbolux/", 22);
        SetCDFolder("/nonexistent-nimbolux/", 22);
        auto* d = new CNX3Doc;
        d->GetHistory()->Reset();
        return d;
    }();
    return doc;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNX3Doc* doc = Document();
    const std::string text(reinterpret_cast<const char*>(data), size);
    SetReplayDirection(size % 2 ? -1 : 1);
    SetAbsoluteMode(size % 3 == 0);
    g_TourRunning = size % 5 == 0;
    ExecuteString(doc, text.c_str());
    // Long motions and delays are cut short: the fuzzer looks for faults, not waits.
    for (int pass = 0; pass < 2000 && (IsBlockRunning() || IsMotionActive()); ++pass) {
        g_clock += 1000;
        if (!TickMotion())
            StepBlock();
    }
    CancelCommands();
    // The setters keep the state inside its ranges whatever the text says.
    const double zoom = doc->m_zoom;
    if (!(zoom >= 0.26 && zoom <= 9999))
        std::abort();
    if (doc->m_jd < 0 || doc->m_jd > 5373484 + 2)
        std::abort();
    if (!(doc->m_positionValue[1] >= -1.5708 && doc->m_positionValue[1] <= 1.5708))
        std::abort();
    if (doc->m_rollRefPlane < 0 || doc->m_rollRefPlane > 5)
        std::abort();
    // Keep the history from growing without end.
    if (doc->GetHistory()->GetSize() > 21)
        std::abort();
    SetReplayDirection(1);
    SetAbsoluteMode(0);
    SetAbsoluteMode(0);
    g_TourRunning = 0;
    g_MotionPeriod = 10;
    return 0;
}
