// A top-level window placed as its stored layout says: the outer frame's
// top-left corner and size, read from the form's "outerGeometry" property.
#pragma once

#include <QWidget>

class TForm : public QWidget {
 public:
  explicit TForm(QWidget* parent = nullptr);

 protected:
  // Moves the window to the stored place and gives it the stored outer size
  // as far as the frame's size is known yet; the first show corrects it.
  void PlaceAtStoredGeometry();
  void showEvent(QShowEvent* event) override;

 private:
  QRect StoredOuterGeometry() const;
  bool sized_ = false;
};
