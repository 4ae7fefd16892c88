#include "ReadProgressDialog.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>

#include <chrono>

#include "Loading.h"
#include "TApplication.h"

namespace {

std::int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The bar counts KiB, which an int holds for any block.
int KiB(std::uint32_t bytes) { return static_cast<int>(bytes >> 10); }

}  // namespace

// The window's controls, disabled for as long as one of these lives: Qt
// gives a disabled control no clicks, keys, wheel or pointer moves
// (QWidget::event). The window itself stays enabled, for closing it stops
// the read. The focus, which a control gives up as it is disabled, goes
// back to it afterwards.
class ReadProgressDialog::ControlsHeld {
 public:
  explicit ControlsHeld(QWidget* window) : focus_(window->focusWidget()) {
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (control->isWindow() || !control->isEnabled()) continue;
      control->setEnabled(false);
      disabled_ << control;
    }
  }
  ControlsHeld(const ControlsHeld&) = delete;
  ControlsHeld& operator=(const ControlsHeld&) = delete;
  ~ControlsHeld() {
    for (const QPointer<QWidget>& control : disabled_) {
      if (control) control->setEnabled(true);
    }
    if (focus_) focus_->setFocus(Qt::OtherFocusReason);
  }

 private:
  QList<QPointer<QWidget>> disabled_;
  QPointer<QWidget> focus_;
};

ReadProgressDialog::ReadProgressDialog(QWidget* window, Clock clock)
    : window_(window),
      clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)),
      start_(clock_()) {}

ReadProgressDialog::~ReadProgressDialog() = default;

bool ReadProgressDialog::Update(std::uint32_t read, std::uint32_t total) {
  const std::int64_t elapsed = clock_() - start_;
  if (!dialog_) {
    if (elapsed < kShowAfterMs) return true;
    Show(total);
  }
  dialog_->setLabelText(QString::fromStdString(viewer::ReadingText(read, total)));
  bar_->setValue(KiB(read));
  // Events are taken here only, once the dialog is up: its own (Cancel,
  // Escape and closing it cancel it), the painting of the windows and a
  // request to close the main window. The window's controls take no input,
  // and no handler runs inside the load.
  const HandlersHeld held;
  QCoreApplication::processEvents();
  return !dialog_->wasCanceled();
}

void ReadProgressDialog::Show(std::uint32_t total) {
  held_ = std::make_unique<ControlsHeld>(window_);
  dialog_ = std::make_unique<QProgressDialog>(window_);
  if (const auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
    dialog_->setWindowTitle(application->Title());
  }
  dialog_->setCancelButtonText(QStringLiteral("Cancel"));
  // Shown and moved on from here alone: QProgressDialog's setValue, which
  // takes events on its own (QProgressDialog::setValue; 6.4.2 and 6.8.2),
  // is not used, and it closes itself only when cancelled.
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  bar_ = new QProgressBar;
  bar_->setRange(0, KiB(total));
  dialog_->setBar(bar_);
  dialog_->show();
  // A modal dialog takes the keyboard as it shows; this one is given it, so
  // that Escape reaches it.
  dialog_->activateWindow();
}
