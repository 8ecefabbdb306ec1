// Started by the shell test: the first run records itself and restarts; the run the restart helper
// starts once this process has exited records that it came, with the same arguments.
#include <fstream>
#include <iostream>

#include "zazi/platform/linux/x11_platform.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool first = std::ifstream(argv[1]).peek() == EOF;
  {
    std::ofstream record(argv[1], std::ios::app);
    record << (first ? "first " : "second ") << argv[2] << "\n";
    // A record that cannot be written (its folder gone) would read as no run at all, and every run
    // would restart again: stop instead.
    if (!record.flush()) return 3;
  }
  std::ifstream in(argv[1]);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) ++lines;
  if (lines > 1) return 0;
  auto platform = zazi::X11Platform::create();
  if (!platform) {
    std::cerr << platform.error().message() << "\n";
    return 1;
  }
  (*platform)->run([&] { (*platform)->restart(std::nullopt); });
  return 0;
}
