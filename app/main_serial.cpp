#include "app/program_description.h"
#include "app/rcterm_main.h"

int main(int argc, char** argv) {
    return rcterm::RunTerminal(argc, argv, rcterm::SerialProgram());
}
