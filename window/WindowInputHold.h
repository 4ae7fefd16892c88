// Keeps the user's input from one window and every control in it for as
// long as one of these lives: clicks, keys, the wheel, drags and the
// pointer's moves over it are dropped. A request to close the window is no
// input and still reaches it, which a modal dialog would not let through.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class WindowInputHold : public QObject {
 public:
  explicit WindowInputHold(QWidget* window);

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  bool InWindow(QObject* receiver) const;

  QPointer<QWidget> window_;
};
