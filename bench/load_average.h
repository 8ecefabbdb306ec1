#pragma once
// The machine's load average, printed beside a figure: others build on this machine while it runs.
#include <cstdio>
#include <fstream>
#include <string>

inline std::string load_average() {
  std::ifstream file("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  if (!(file >> one >> five >> fifteen)) return "load average unknown";
  char text[64];
  std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f", one, five, fifteen);
  return text;
}
