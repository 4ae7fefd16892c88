// The program's window as the benchmarks use it: shown on the screen, and
// with a file opened through its Open button when one is given.
#pragma once

#include <QString>
#include <QTest>

#include <cstdio>
#include <optional>
#include <string>

#include "Unit1.h"

namespace bench {

inline void ShowAndOpen(TForm1& form, const std::string& path) {
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) std::fprintf(stderr, "the window was not shown\n");
  if (path.empty()) return;
  form.OpenDialog1->SetRunnerForTesting(
      [path](const TOpenDialog&) { return std::optional<QString>(QString::fromStdString(path)); });
  form.Button1->click();
}

}  // namespace bench
