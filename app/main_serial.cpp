#include "app/rcterm_main.h"
#include "program/program_description.h"

int main(int argc, char** argv) {
    return rcterm::RunTerminal(argc, argv, rcterm::SerialProgram());
}
