// The yardstick of bench/whole_process.cpp: a C++ program that links the C++ library alone,
// writes one line through iostream, as saku --version does, and ends.
#include <iostream>

int main() {
  std::cout << "trivial 1.0\n";
  return 0;
}
