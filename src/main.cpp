#include "frame/program.h"

int main(int argc, char** argv) { return MAINPROG(argc, argv); }
