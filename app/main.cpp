// The program: one window, the event loop, and exit code 0 when it closes.
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DisplayCheck.h"
#include "SessionBus.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Utf8Locale.h"
#include "gbaview.xpm"

int main(int argc, char** argv) {
  TakeUtf8Locale();  // not UTF-8: a UTF-8 one, before Qt warns of it
  KeepDBusFromStartingASessionBus();  // none started where there is none
  DisplayCheck display;  // no display to be reached: one line, exit code 1
  TApplication application(argc, argv);  // takes Qt's own options out of argv
  display.Reached();
  // Anything else is named in one line, and the window starts all the same.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  if (const std::string said = viewer::IgnoredArgumentsLine(arguments); !said.empty()) {
    std::fprintf(stderr, "%s\n", said.c_str());
  }
  // Qt reads an XPM in its own code, in 0.06 ms; a PNG takes its image
  // reader, which first loads or lists every image plugin: 0.25 to 0.75 ms
  // of each start.
  application.setWindowIcon(QPixmap(gbaview_xpm));
  TForm1 form;
  form.show();
  application.exec();
  return 0;
}
