// velmora-headless: the headless installation of the demonstration on a set-up made elsewhere
// (its settings file given), leaving the services it started running. The tests run it in a
// process of its own, so that it can be stopped half-way as a kill would, and run it again.
#include <QApplication>
#include <exception>
#include <iostream>
#include <string>

#include "demo/headless_run.h"
#include "fixtures/test_host.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: velmora-headless <settings file> <scratch folder>\n";
    return 2;
  }
  testsupport::use_offscreen_qt();
  int qt_argc = 1;
  QApplication qt(qt_argc, argv);
  demo::quiet_offscreen_notes();
  try {
    return demo::run_headless(argv[1], argv[2], "", true);
  } catch (const std::exception& e) {
    std::cerr << "velmora-headless: " << e.what() << "\n";
    return 1;
  }
}
