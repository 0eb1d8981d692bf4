#include <cstdio>
#include <new>

#include "app/startup.h"
#include "frame/program.h"

int main(int argc, char** argv) {
  // Commands turn a failed allocation into the memory error; this is the last guard.
  try {
    return MAINPROG(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs(" *** Not enough memory for this model\n", stderr);
    return 1;
  }
}
