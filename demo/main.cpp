// main.cpp - the demo program's entry; it reads no arguments.
#include "DemoApplication.h"

int main() { return runDemo(); }
