// The bare window as a program of its own, whose start the viewer's start
// is measured against.
#include <QApplication>

#include "BareWindow.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  BareWindow window;
  window.show();
  return application.exec();
}
