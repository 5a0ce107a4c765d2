// Repaint times of the plug-in's own editor (all 50 widgets, the real artwork and band
// display), driven like a host's timer: the whole window, and the band display after a level
// hand-off. Times in milliseconds.

#include <benchmark/benchmark.h>

#include "framework/ui/graphics.h"
#include "gui/vorlane_gui.h"
#include "plugin/band_levels.h"
#include "plugin/vorlane.h"

namespace {

gui::VorlaneGUI& editorOf(plugin::Vorlane& client) {
    auto* editor = dynamic_cast<gui::VorlaneGUI*>(client.editor());
    if (editor == nullptr) std::abort();
    editor->repaint();
    return *editor;
}

void BM_EditorFullRepaint(benchmark::State& state) {
    plugin::Vorlane client;
    gui::VorlaneGUI& editor = editorOf(client);
    for (auto _ : state) {
        editor.invalidateAll();
        benchmark::DoNotOptimize(editor.repaint());
    }
}
BENCHMARK(BM_EditorFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole window with the band display's buffers redrawn too (a host's first frame while
// audio runs).
void BM_EditorFullRepaintWithDisplay(benchmark::State& state) {
    plugin::Vorlane client;
    gui::VorlaneGUI& editor = editorOf(client);
    for (auto _ : state) {
        editor.bandDisplay()->markDirty(0);
        editor.invalidateAll();
        benchmark::DoNotOptimize(editor.repaint());
    }
}
BENCHMARK(BM_EditorFullRepaintWithDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditorBandDisplayRepaint(benchmark::State& state) {
    plugin::Vorlane client;
    gui::VorlaneGUI& editor = editorOf(client);
    plugin::BandLevels in{{0.5f, 0.25f, 0.1f, 0.05f}}, out{{0.4f, 0.2f, 0.08f, 0.04f}};
    for (auto _ : state) {
        editor.bandDisplay()->setInputLevels(in);  // marks the display dirty
        editor.bandDisplay()->setOutputLevels(out);
        benchmark::DoNotOptimize(editor.repaint());
    }
}
BENCHMARK(BM_EditorBandDisplayRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the audio thread spends on one processing call's level hand-off to the editor: the two
// averagings and the redraw requests (the display's rectangle stays queued between repaints).
void BM_EditorLevelHandOff(benchmark::State& state) {
    plugin::Vorlane client;
    gui::VorlaneGUI& editor = editorOf(client);
    plugin::BandLevels in{{0.5f, 0.25f, 0.1f, 0.05f}}, out{{0.4f, 0.2f, 0.08f, 0.04f}};
    for (auto _ : state) {
        editor.bandDisplay()->setInputLevels(in);
        editor.bandDisplay()->setOutputLevels(out);
    }
}
BENCHMARK(BM_EditorLevelHandOff)->Unit(benchmark::kNanosecond);

}  // namespace
