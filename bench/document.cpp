// The document's per-frame work: recomputing the derived state after a time step,
// and interpreting a long command block (a tour frame, an undo of a big group).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "document/command.h"
#include "document/history.h"
#include "document/nx3doc.h"
#include "document/skyhooks.h"

namespace {

uint32_t g_clock = 0;
uint32_t BenchClock() { return g_clock; }

// An observer on the Earth whose time moves one step before each recomputation.
void BM_RecomputeStateAfterTimeStep(benchmark::State& state)
{
    CNX3Doc doc;
    doc.SetPositionValue(0.2, 0.8, 0, 0);
    doc.SetDirectionType(0);
    g_TrailCommand = 1;
    doc.RecomputeState();
    for (auto _ : state) {
        doc.MoveTimeForward();
        g_TrailCommand = 1;
        benchmark::DoNotOptimize(doc.RecomputeState());
    }
}
BENCHMARK(BM_RecomputeStateAfterTimeStep)->Unit(benchmark::kMicrosecond);

// The same without a time change (a zoom or a turn of the view).
void BM_RecomputeStateSameTime(benchmark::State& state)
{
    CNX3Doc doc;
    doc.SetDirectionType(1);
    g_TrailCommand = 1;
    doc.RecomputeState();
    g_TrailCommand = 0;
    for (auto _ : state) {
        doc.SetDirectionRaDec(1.0, 0.2);
        benchmark::DoNotOptimize(doc.RecomputeState());
    }
}
BENCHMARK(BM_RecomputeStateSameTime)->Unit(benchmark::kMicrosecond);

std::string MakeBlock(int statements, bool withMoves)
{
    static const char* const forms[] = {
        "SET ZOOM VALUE\t%.12f;\n",  "SET TIME STEP\t%.12f;\n", "SET DIRECTION RA_DEC\t%f %f;\n",
        "SET TIME VALUE\t%d %.14f;\n", "SET POSITION STEP\t%.12f;\n", "SET DIRECTION VALUE\t%f %f;\n",
        "SET ROLLANGLE LOCK\t%d;\n",  "MOVE TIME FORWARD;\n",
    };
    std::string text = "{";
    char line[128];
    for (int i = 0; i < statements; ++i) {
        const int k = i % (withMoves ? 8 : 7);
        const int sign = (i / 8) % 2 ? -1 : 1;
        switch (k) {
        case 0: std::snprintf(line, sizeof line, forms[k], 0.01 * sign); break;
        case 1: std::snprintf(line, sizeof line, forms[k], 0.001 * sign); break;
        case 2: std::snprintf(line, sizeof line, forms[k], 0.01 * sign, 0.002 * sign); break;
        case 3: std::snprintf(line, sizeof line, forms[k], sign, 0.01 * sign); break;
        case 4: std::snprintf(line, sizeof line, forms[k], 0.001 * sign); break;
        case 5: std::snprintf(line, sizeof line, forms[k], 0.01 * sign, 0.001 * sign); break;
        case 6: std::snprintf(line, sizeof line, forms[k], 0); break;
        default: std::snprintf(line, sizeof line, "%s", forms[k]); break;
        }
        text += line;
    }
    text += "}\n";
    return text;
}

// 1000 SET statements run one per idle pass, as the idle loop runs them; the
// document recomputes once at the end (no view draws here).
void BM_InterpretBlock1000(benchmark::State& state)
{
    const bool withMoves = state.range(0) != 0;
    CNX3Doc doc;
    doc.SetDirectionType(1);
    doc.GetHistory()->Reset();
    g_CommandLanguageServices.clock = BenchClock;
    const std::string block = MakeBlock(1000, withMoves);
    for (auto _ : state) {
        ExecuteString(&doc, block.c_str());
        while (IsBlockRunning() || IsMotionActive()) {
            g_clock += 10;
            if (!TickMotion())
                StepBlock();
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
// Argument 1: every eighth statement a MOVE TIME FORWARD, whose step refreshes the
// document (a full recomputation each) as a timed motion does.
BENCHMARK(BM_InterpretBlock1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The lexer and argument reader alone.
void BM_ParseArguments(benchmark::State& state)
{
    for (auto _ : state) {
        const char* text = "SET POSITION VALUE\t0.123456 -0.654321 0.000000001234;";
        char word[kMaxWordLength + 1];
        GetToken(text, word);
        GetToken(text, word);
        GetToken(text, word);
        ArgumentSlots a;
        benchmark::DoNotOptimize(CommandTarget::ParseArguments(a, text));
        benchmark::DoNotOptimize(a.Real(2));
    }
}
BENCHMARK(BM_ParseArguments);

}  // namespace
