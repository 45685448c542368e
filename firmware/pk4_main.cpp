/*
 * Runs RunPk4 on the arguments after the program name and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "firmware/pk4_commands.h"

int main(int argc, char** argv) {
    return rcterm::RunPk4(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
