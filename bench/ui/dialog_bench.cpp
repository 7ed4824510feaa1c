// A dialog export against an empty dialog, on the offscreen platform: the
// time from the call until the dialog is shown, which a timer then closes.
// Everything an export does before its dialog appears (the command's start,
// the store reads, building and filling the form) is in the difference.
//
//   QT_QPA_PLATFORM=offscreen build/bin/quillcart_dialog_bench

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLocale>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "services/account.h"
#include "services/command_steps.h"
#include "zovcust.h"
#include "tests/support/temp_store.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the first dialog window is shown and closes it from a timer in
// the dialog's own event loop.
class ShowWatch : public QObject {
 public:
  ShowWatch() { qApp->installEventFilter(this); }
  ~ShowWatch() override { qApp->removeEventFilter(this); }

  // Runs `call`; the seconds from its start until a dialog was shown, or a
  // negative figure when none was.
  double Time(const std::function<void()>& call) {
    shown_ = false;
    start_ = Clock::now();
    call();
    return shown_ ? std::chrono::duration<double>(shown_at_ - start_).count() : -1;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && !shown_) {
      auto* dialog = qobject_cast<QDialog*>(object);
      if (dialog && dialog->isWindow()) {
        shown_at_ = Clock::now();
        shown_ = true;
        QTimer::singleShot(0, dialog, &QDialog::reject);
      }
    }
    return QObject::eventFilter(object, event);
  }

 private:
  Clock::time_point start_, shown_at_;
  bool shown_ = false;
};

template <typename Call>
void MeasureShown(benchmark::State& state, Call call) {
  ShowWatch watch;
  for (auto _ : state) {
    const double seconds = watch.Time(call);
    if (seconds < 0) {
      state.SkipWithError("no dialog was shown");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_DialogShown_EmptyDialog(benchmark::State& state) {
  MeasureShown(state, [] {
    QDialog dialog;
    dialog.exec();
  });
}
BENCHMARK(BM_DialogShown_EmptyDialog)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The purchase button export as a page editor calls it, for a new button.
void BM_DialogShown_ShowPurchase(benchmark::State& state) {
  quillcart::testing::TempStore store;
  quillcart::MarkTutorialDone();
  if (quillcart::SetCurrentAccount("1234", "Acme Widgets") != 0) {
    state.SkipWithError("no merchant account");
    return;
  }
  MeasureShown(state, [] {
    std::vector<char> html(4096, '\0');
    std::string page = "c:\\";
    ShowPurchase(html.data(), page.data());
  });
}
BENCHMARK(BM_DialogShown_ShowPurchase)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QLocale::setDefault(QLocale::c());
  QApplication app(argc, argv);
  {
    // Fonts and styles load on the first dialog of the process; neither
    // side of the comparison should carry that.
    ShowWatch warm_up;
    warm_up.Time([] {
      QDialog dialog;
      dialog.exec();
    });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
