#pragma once

#include <string>
#include <vector>

namespace rcterm {

// What one pass over the attached adapters did: the COM numbers it gave and what went wrong.
struct AdapterNumbering {
    std::vector<int> assigned;
    std::vector<std::string> errors;  // one readable line per failure
};

// The COM ports as the COM port dialog shows them: what each number opens, and numbers for
// serial adapters plugged in since the last look. The system's way of naming ports lies behind.
class PortFolder {
  public:
    virtual ~PortFolder() = default;

    // One or two short lines: what COM port n opens, then whether the device is there, usable
    // and what it is.
    virtual std::string DescribePort(int n) const = 0;

    // Gives each newly attached adapter a COM number of its own; nothing is thrown.
    virtual AdapterNumbering NumberNewAdapters() = 0;
};

}  // namespace rcterm
