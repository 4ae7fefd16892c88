#include "FailureBox.h"

#include <QMessageBox>

#ifdef Q_OS_WIN
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#endif

#include "MessageText.h"

namespace {

#ifdef Q_OS_WIN
QMargins FrameOf(const QWidget& window) {
  const QRect inner = window.geometry();
  const QRect outer = window.frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// On Windows a box whose frame stands centred over the window's frame. Qt
// places a dialog before it has its final size, from the middle of the
// window's inside, and takes the frame of a box it cannot measure yet from
// the window's; where that shows no side border, as on Windows 10 and
// later, it takes a stock frame instead (QDialog::adjustPosition in
// qdialog.cpp; 6.4.2 and 6.8.2), and the box stood some 10 pixels left and
// 20 up. It is placed again here on its final size, before it is shown.
// Elsewhere Qt's own place is the centre, as the window's tests and the
// X11 program's show.
class FailureBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (!over || !over->isVisible() || event->spontaneous()) return;
    // A box that the window manager has not framed yet will get the same
    // frame as the window.
    QMargins frame = FrameOf(*this);
    if (frame.isNull()) frame = FrameOf(*over);
    QRect place(QPoint(), size().grownBy(frame));
    place.moveCenter(over->frameGeometry().center());
    if (const QScreen* where = over->screen()) {
      const QRect room = where->availableGeometry();
      place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() + 1 - place.width())));
      place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() + 1 - place.height())));
    }
    move(place.topLeft());
  }
};
#else
using FailureBox = QMessageBox;
#endif

}  // namespace

void ShowFailureBox(QWidget* window, const QString& title, const QString& text) {
  FailureBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, window ? window->window() : nullptr);
  ShowWholeText(box);
  box.exec();
}
