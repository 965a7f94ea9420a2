// The main window on a 100 KB source, driven as a person drives it on the
// offscreen platform: the Convert button until the result is shown (with and
// without the look-alike step on the addresses), and a keystroke in real-time mode, whose
// time is what the window is held up per key; the conversion after the pause
// in typing is the real-time figure. A 10 KB source, converted at every
// keystroke, for comparison.

#include "BenchFolder.h"
#include "core/settings/Settings.h"
#include "ui/common/QtText.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/main/FrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

std::u16string Source(size_t bytes) {
    std::u16string text;
    while (text.size() < bytes)
        text += u"Write to someone@example.jp or <a href=\"mailto:info@example.jp\">info</a>, "
                u"\"quoted\" text & more.\r\n";
    text.resize(bytes);
    return text;
}

void WaitForTheResult(FrmMain& frm) {
    while (frm.Converting())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

std::unique_ptr<FrmMain> Window(size_t bytes, bool ocr, bool realTime) {
    auto frm = std::make_unique<FrmMain>();
    frm->show();
    frm->Check[5]->setChecked(ocr);
    frm->Check[4]->setChecked(realTime);
    QtText::SetText(frm->Text1, Source(bytes));
    WaitForTheResult(*frm);
    return frm;
}

void BM_ConvertButton(benchmark::State& state) {
    // The look-alike step on the addresses, with the dictionary beside the program.
    WriteSetting(Keys::OCRConvertDataType, state.range(1) ? u"1" : u"0");
    auto frm = Window(size_t(state.range(0)), state.range(1) != 0, false);
    for (auto _ : state) {
        frm->Cmd[0]->click();
        WaitForTheResult(*frm);
    }
    state.SetLabel(state.range(1) ? "with look-alike step" : "without look-alike step");
}
BENCHMARK(BM_ConvertButton)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What one keystroke holds the window up.
void BM_RealTimeKeystroke(benchmark::State& state) {
    auto frm = Window(size_t(state.range(0)), false, true);
    frm->Text1->moveCursor(QTextCursor::End);
    for (auto _ : state)
        QTest::keyClick(frm->Text1, Qt::Key_X);
    WaitForTheResult(*frm);
}
BENCHMARK(BM_RealTimeKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A keystroke, then the real-time result after the pause in typing (the pause
// itself is not counted).
void BM_RealTimeResultAfterPause(benchmark::State& state) {
    auto frm = Window(size_t(state.range(0)), false, true);
    frm->Text1->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        QTest::keyClick(frm->Text1, Qt::Key_X);
        state.PauseTiming();
        QTest::qWait(320);
        state.ResumeTiming();
        WaitForTheResult(*frm);
    }
}
BENCHMARK(BM_RealTimeResultAfterPause)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A settings file of its own, so the bench leaves the program's alone.
    UseSettingsFile(QtText::FromQ(QString::fromStdString((BenchFolder() / "Ventle.ini").string())));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
