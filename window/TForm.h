// A top-level window placed as its stored layout says: the outer frame's
// top-left corner and size, read from the form's "outerGeometry" property.
#pragma once

#include <QWidget>

class TForm : public QWidget {
 public:
  explicit TForm(QWidget* parent = nullptr);

 protected:
  // Moves the window to the stored place and gives it the stored size; the
  // size is corrected for the window manager's frame once it is known.
  void PlaceAtStoredGeometry();
  bool event(QEvent* event) override;

 private:
  QRect StoredOuterGeometry() const;
  bool frameCounted_ = false;
};
