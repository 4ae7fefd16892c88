// The program: one window, the event loop, and exit code 0 when it closes.
#include <QIcon>

#include "DisplayCheck.h"
#include "SessionBus.h"
#include "TApplication.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  KeepDBusFromStartingASessionBus();  // none started where there is none
  DisplayCheck display;  // no display to be reached: one line, exit code 1
  TApplication application(argc, argv);
  display.Reached();
  application.setWindowIcon(QIcon(QStringLiteral(":/gbaview.png")));
  TForm1 form;
  form.show();
  application.exec();
  return 0;
}
