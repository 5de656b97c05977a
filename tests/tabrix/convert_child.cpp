// A conversion run on its own, for the test that kills it at random moments:
// converts argv[1] to the structure of argv[2], keeping whatever the
// template lacks.
#include <cstdio>

#include "tabrix/Restructure.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  try {
    kelvo::tabrix::RestructureFile({argv[1], argv[2], ""}, {});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
