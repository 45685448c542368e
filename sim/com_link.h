#pragma once

#include <string>

namespace rcterm::sim {

// The entry comN of the terminal's ports folder, made to point at the simulator's device so
// that the terminal finds the simulator as COM port N; or the entry SERIAL of a folder of
// simulated FTDI devices, so that the USB program finds it as the device with that serial number.
class ComLink {
  public:
    ComLink() = default;
    ~ComLink();
    ComLink(const ComLink&) = delete;
    ComLink& operator=(const ComLink&) = delete;

    // Creates the folder if needed and the link comN to target. A stale link to another
    // pseudo-terminal is replaced; any other entry of that name is left alone and reported.
    // Throws std::runtime_error.
    void make(int number, const std::string& target);
    // The same for the entry serialNumber of a folder of simulated FTDI devices.
    void makeFtdiDevice(const std::string& folder, const std::string& serialNumber,
                        const std::string& target);
    // Removes the link, unless someone has since pointed it elsewhere.
    void remove();

    const std::string& path() const { return path_; }

  private:
    void makeLink(const std::string& folder, const std::string& name, const std::string& target,
                  const std::string& otherName);

    std::string path_;
    std::string target_;
};

}  // namespace rcterm::sim
