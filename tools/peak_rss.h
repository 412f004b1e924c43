// The process's peak resident memory, for the measuring tools: VmHWM of /proc/self/status in kB,
// or -1 where the file or the line is missing.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

inline long PeakRssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}
